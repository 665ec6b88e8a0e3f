#include "processors/SnapshotBase.h"
#include "app/UniqueId.h"

SnapshotBase::SnapshotBase()
    : uId (createUniqueId())
{
}

SnapshotBase::~SnapshotBase()
{
    masterReference.clear();
}
