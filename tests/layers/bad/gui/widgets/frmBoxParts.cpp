#include "widgets/frmBox.h"
