#pragma once

/**
    Follows the cue lists: told on the message thread (the GOs of triggers are carried out there too),
    the most recently added listener first.
*/
class CueListListener
{
public:
    enum ChangeType
    {
        cueListRemoved  = 1,   // value: the CueUid of the list about to be deleted
        cueListsCleared = 2,   // value 0
        cueFired        = 5,   // value: the id of the list's current cue
        nextCueChanged  = 6    // value 0; only for the armed list
    };

    virtual ~CueListListener() = default;

    virtual void cueListChanged (int changeType, int value) = 0;
};
