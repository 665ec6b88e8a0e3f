#pragma once

#include "controllers/ControlAssignment.h"

namespace controllertest
{
    /** An assignment with neither control nor controllable: listed by a controllable it counts as a
        connected assignment (so switch feedback is queued) and ignores all feedback it is given.
    */
    inline ControlAssignment* placeholderAssignment()
    {
        static ControlAssignment assignment (nullptr, nullptr, -1);
        return &assignment;
    }
}
