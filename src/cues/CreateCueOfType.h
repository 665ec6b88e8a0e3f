#pragma once

class Cue;

/** A new cue of the type with its default settings, owned by the caller; null for a number that is no
    cue type (1 to 15, above 34). Types whose class this program does not have yet are cue actions that
    keep their type number, their default names and, through their read tree, all their settings. */
Cue* createCueOfType (int typeId);
