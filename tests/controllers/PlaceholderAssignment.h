#pragma once

class ControlAssignment;

namespace controllertest
{
    /** Until the assignment class exists, a controllable only counts its assignments and never uses
        them: an address that is never dereferenced stands in for one, so that switch feedback, which
        needs a connected assignment, is queued.
    */
    inline ControlAssignment* placeholderAssignment()
    {
        static int storage = 0;
        return reinterpret_cast<ControlAssignment*> (&storage);
    }
}
