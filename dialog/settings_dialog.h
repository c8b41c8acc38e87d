#pragma once

#include "display_choice.h"

// Shows the settings dialog and returns the choice after "Launch Demo", the dialog window
// gone. "Cancel", the close box and a terminate request end the program instead.
DisplayChoice RunSettingsDialog();
