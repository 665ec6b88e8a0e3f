#include "app/DisplayConnection.h"
#include "app/ExitWatchdog.h"
#include "app/OpenFilesLimit.h"
#include "app/VelmoraApplication.h"

#include <iostream>

static juce::JUCEApplicationBase* createVelmoraApplication()
{
    return new VelmoraApplication();
}

int main (int argc, char* argv[])
{
    // Before anything opens a file, a socket or a library: the whole run has the raised limit.
    if (auto problem = OpenFilesLimit::raiseToHardLimit(); problem.isNotEmpty())
        std::cerr << "velmora: " << problem << std::endl;

    if (auto problem = DisplayConnection::checkAvailable(); problem.isNotEmpty())
    {
        std::cerr << "velmora: " << problem << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &createVelmoraApplication;
    const auto result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));

    // The program has saved and closed everything: a library's clean-up that hangs cannot keep it.
    ExitWatchdog::start (result);
    return result;
}
