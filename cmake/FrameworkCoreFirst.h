// Read before anything else by every source that uses the framework (see JuceLibrary.cmake).
//
// The framework's ListenerList links an iterator that lives on the stack of its call() into the list
// for the length of the call and unlinks it as the call ends; GCC 12 and later take the link for a
// dangling pointer wherever call() is inlined, that is in the project's own functions. The framework's
// header is read first here with that warning off, which the compiler then applies at the header's
// lines only: the project's own code keeps the warning.
#pragma once

#if defined (__GNUC__) && ! defined (__clang__) && __GNUC__ >= 12
 #pragma GCC diagnostic push
 #pragma GCC diagnostic ignored "-Wdangling-pointer"
 #include <juce_core/juce_core.h>
 #pragma GCC diagnostic pop
#endif
