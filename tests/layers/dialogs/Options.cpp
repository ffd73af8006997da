// What a dialog may include, then what it may not.
#include "dialogs/Options.h"
#include "engine/Walk.h"
#include "app/Form.h"
#include <common/Text.h>
#include "res/resource.h"
#include <windows.h>
#include "mainwindow/Frame.h"
