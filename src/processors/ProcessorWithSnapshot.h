#pragma once

class SnapshotListBase;

/** A processor that keeps a list of snapshots: plug-in containers and chains. */
class ProcessorWithSnapshot
{
public:
    virtual ~ProcessorWithSnapshot() = default;

    virtual SnapshotListBase& getSnapshotList() = 0;
};
