#include "processors/SnapshotListBase.h"

SnapshotListBase::SnapshotListBase (VmProcessorBase& o)
    : owner (o)
{
}

SnapshotListBase::~SnapshotListBase() = default;

void SnapshotListBase::setActiveSnapshot (SnapshotBase* snapshot) noexcept
{
    jassert (snapshot == nullptr || snapshots.contains (snapshot));
    activeSnapshot = snapshot;
}
