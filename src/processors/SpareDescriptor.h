#pragma once

#include <functional>

//==============================================================================
/**
    One open descriptor held back, so that a failure for lack of descriptors can still be written down.

    A process that has used up its open files cannot write a line into its debug log either (the log
    opens its file for every line). The spare is closed for the time a report runs and opened again
    afterwards, while its slot is still free.

    Message thread only.
*/
class SpareDescriptor
{
public:
    SpareDescriptor();
    ~SpareDescriptor();

    /** Runs the report with the spare's slot free, then takes the slot again when it can. */
    void runWithSlotFree (const std::function<void()>& report);

private:
    void take();

    int descriptor = -1;
};
