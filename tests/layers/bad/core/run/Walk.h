#include <QWidget>
#include "run/Walk.h"
