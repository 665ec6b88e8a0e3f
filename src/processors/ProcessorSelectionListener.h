#pragma once

/**
    Told when the user's processor selection changes: processors by uid as they enter and leave the
    selection, then once that the selection as a whole changed. Message thread only.
*/
class ProcessorSelectionListener
{
public:
    virtual void processorSelected (int uid) = 0;
    virtual void processorDeselected (int uid) = 0;
    virtual void selectionChanged() {}

    virtual ~ProcessorSelectionListener() = default;
};
