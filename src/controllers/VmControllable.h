#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <array>
#include <atomic>

class ControllerManager;
class ControllerTransformOptions;
class ControlAssignment;
class VmControl;

//==============================================================================
/**
    The face that everything whose parameters controllers drive turns towards them: it reads and
    writes parameters by id, describes them as a tree of "ControllerMapNode" nodes and carries parameter
    changes back to the controls ("feedback").

    Feedback can be reported from any thread: it is queued without a lock (at most 1023 pending
    entries; a report that finds the queue full is dropped) and handed on, in order, on the message
    thread, to the connected assignments and to the controller manager (touch and turn, quick assign).

    Deleting a controllable removes its assignments from every controller map, unless another
    controllable answers to the same id by then.
*/
class VmControllable
{
public:
    explicit VmControllable (juce::WeakReference<ControllerManager> manager);
    virtual ~VmControllable();

    //==============================================================================
    /** Appends this controllable's group nodes with one node per mappable parameter. */
    virtual void addParametersToTree (juce::ValueTree& parent) = 0;

    /** The stable id used by assignments and files; implementers also store it in controllableId. */
    virtual juce::String getControllableId() = 0;

    /** The kind of controllable, stored by controller-map presets as "TypeId". */
    virtual juce::String getControllableType() = 0;

    /** This controllable when its id equals the given one exactly, else null. */
    virtual VmControllable* findControllable (const juce::String& id);

    /** Message thread. Applies a controller value through the assignment's transform; the source is the
        control whose input it is (or null). Returns whether the parameter id was handled.
    */
    virtual bool setParameterFromController (int parameterId, ControllerTransformOptions& options,
                                             VmControl* source, float value) = 0;

    virtual float getParameterValue (int parameterId) = 0;
    virtual juce::String getParameterText (int parameterId, float value) = 0;
    virtual juce::String getParameterShortName (int parameterId) = 0;
    virtual bool isSelected()                                       { return false; }

    //==============================================================================
    /** Any thread. Reports that a parameter now has this normalised value. */
    void sendUpdateToControlls (int parameterId, float value, VmControl* source = nullptr);

    /** Any thread. Reports an on/off parameter as 1.0 or 0.0, only while an assignment is connected.
        The source is not recorded.
    */
    void sendUpdateToControlls (int parameterId, bool state, VmControl* source = nullptr);

    /** A pending feedback entry. */
    struct FeedbackEntry
    {
        float value = 0.0f;
        int parameterId = 0;
        VmControl* source = nullptr;
    };

    /** Message thread. Takes the oldest pending entry and hands it on; returns false when none was
        pending.
    */
    bool handleQueuedUpdate();

    int getNumPendingUpdates() const noexcept;

    /** Message thread. Hands a change reported with reportChangeFromAnyThread to
        reportedChangeArrived; false when none was reported since the last time.
    */
    bool handleReportedChange();

    bool hasReportedChange() const noexcept                         { return changeReported.load(); }

    /** Message thread. Marks the controllable as being deleted (its owner removed it) and drops its pending
        feedback: from now on nothing is queued or handed on for it.
    */
    void markBeingDeleted() noexcept;

    /** Message thread. Undoes markBeingDeleted for a controllable put back in use (a plug-in moved from
        one chain to another), so that it answers its controllers again. */
    void markInUse() noexcept                                   { beingDeleted = false; }

    //==============================================================================
    /** Message thread. Assignments add themselves when they connect and remove themselves when they
        disconnect or are deleted; the list holds them weakly.
    */
    void addAssignment (ControlAssignment* assignment);
    void removeAssignment (ControlAssignment* assignment);
    bool isConnected (ControlAssignment* assignment) const;
    bool hasAssignments() const noexcept                            { return ! assignments.isEmpty(); }

    ControllerManager* getControllerManager() const noexcept;

    /** A "ControllerMapNode" for a parameter of the controllable; parameter id -1 marks a group. */
    static juce::ValueTree createControllerMapNode (VmControllable& controllable, int parameterId,
                                                    const juce::String& name);

protected:
    /** The id last produced by getControllableId; the destructor uses it. */
    juce::String controllableId;

    /** Any thread, the audio thread included (no lock, no allocation, no message): has
        reportedChangeArrived called on the message thread soon, once for any number of reports made
        until then. Nothing polls for such reports: the feedback collector is woken.
    */
    void reportChangeFromAnyThread() noexcept;

    /** Message thread: something reported a change with reportChangeFromAnyThread. */
    virtual void reportedChangeArrived()                            {}

private:
    bool pushFeedback (const FeedbackEntry& entry) noexcept;

    /** Has the queue drained on the message thread: at once from there, through the feedback
        collector from any other thread. */
    void drainSoon() noexcept;
    bool popFeedback (FeedbackEntry& entry) noexcept;
    void discardPendingFeedback() noexcept;
    void handOn (const FeedbackEntry& entry);
    void removeAssignmentsFromMaps();

    /** A slot of the queue; its sequence number tells writers and the reader whose turn it is, so that
        several threads can report at the same moment without a lock.
    */
    struct FeedbackSlot
    {
        std::atomic<juce::uint32> sequence { 0 };
        FeedbackEntry entry;
    };

    static constexpr juce::uint32 feedbackQueueSize = 1024;

    /** Drains the queue on the message thread; destroyed with the controllable, so a drain never runs
        after it has gone.
    */
    struct FeedbackDrain  : public juce::AsyncUpdater
    {
        explicit FeedbackDrain (VmControllable& o) : owner (o) {}
        void handleAsyncUpdate() override;
        VmControllable& owner;
    };

    juce::WeakReference<ControllerManager> controllerManager;
    juce::Array<juce::WeakReference<ControlAssignment>> assignments;
    std::array<FeedbackSlot, feedbackQueueSize> feedbackQueue;
    std::atomic<juce::uint32> feedbackWritePosition { 0 }, feedbackReadPosition { 0 };
    std::atomic<bool> beingDeleted { false }, changeReported { false };
    FeedbackDrain feedbackDrain { *this };

    JUCE_DECLARE_WEAK_REFERENCEABLE (VmControllable)
    JUCE_DECLARE_NON_COPYABLE (VmControllable)
};
