// Nothing of the program's start may come from above it, nor from the tests.
#include "app/Start.h"
#  include "engine/Copie.h"
#include <tests/support/TestSupport.h>
