#include "run/Walk.h"
#include <QWidget>
