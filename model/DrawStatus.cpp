/*
 * Defines the process-wide drawing variables with the values they start from.
 */
#include "model/DrawStatus.h"

namespace pellum {

int DrawStatus = 0;
float KNOB_WIDTH = 7;
float KNOB_HEIGHT = 7;

}  // namespace pellum
