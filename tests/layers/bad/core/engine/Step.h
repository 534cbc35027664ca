#include "widgets/Box.h"
