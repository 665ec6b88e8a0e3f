// "settings.xml" holds the redundancy pair's secret: the program writes it readable by its owner alone,
// every time and from the moment each file of it exists, even when it runs with a mask that lets
// everyone read what it makes.
#include "support/AppDriver.h"
#include "SettingsXml.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settingspermissionstest
{
    using namespace velmora::test;

    int modeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 0777) : -1;
    }

    /** Watches a folder and notes the mode of every file whose name begins with a prefix, as soon as
        the file is made, written or renamed into place there. */
    class ModeWatcher  : private juce::Thread
    {
    public:
        ModeWatcher (const juce::File& f, const juce::String& p) : juce::Thread ("ModeWatcher"), folder (f), prefix (p)
        {
            handle = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
            watching = handle >= 0 && ::inotify_add_watch (handle, folder.getFullPathName().toRawUTF8(),
                                                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB) >= 0;
            startThread();
        }

        ~ModeWatcher() override
        {
            stopThread (2000);

            if (handle >= 0)
                ::close (handle);
        }

        bool isWatching() const noexcept    { return watching; }

        /** "name mode" of each file seen, mode in octal. */
        juce::StringArray seen()
        {
            const juce::ScopedLock sl (lock);
            return modes;
        }

    private:
        void run() override
        {
            alignas (inotify_event) char buffer[4096];

            while (! threadShouldExit())
            {
                pollfd ready { handle, POLLIN, 0 };

                if (::poll (&ready, 1, 50) <= 0)
                    continue;

                const auto n = ::read (handle, buffer, sizeof (buffer));

                for (ssize_t i = 0; i + (ssize_t) sizeof (inotify_event) <= n;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*> (buffer + i);
                    const juce::String name (event->len > 0 ? event->name : "");
                    i += (ssize_t) (sizeof (inotify_event) + event->len);

                    if (! name.startsWith (prefix))
                        continue;

                    // Gone already (renamed over the file) is fine: it was seen or not at all.
                    if (const auto mode = modeOf (folder.getChildFile (name)); mode >= 0)
                    {
                        const juce::ScopedLock sl (lock);
                        modes.add (name + " " + juce::String::formatted ("%o", mode));
                    }
                }
            }
        }

        const juce::File folder;
        const juce::String prefix;
        int handle = -1;
        bool watching = false;
        juce::CriticalSection lock;
        juce::StringArray modes;
    };

    /** Sets the process's file mode mask while it lives; the program started meanwhile inherits it. */
    struct ScopedMask
    {
        explicit ScopedMask (mode_t mask) : previous (::umask (mask)) {}
        ~ScopedMask()   { ::umask (previous); }
        const mode_t previous;
    };

TEST (SettingsPermissions, TheSettingsWithTheSecretAreReadableByTheirOwnerAloneFromTheMomentEachFileExists)
{
    AppDriver app;
    const auto settings = app.appSupportFile ("settings.xml");
    SettingsXml::write (settings, { { "CreatePluginThumnails", "0" } });
    ASSERT_EQ (::chmod (settings.getFullPathName().toRawUTF8(), 0644), 0) << "as an older version left it";

    ModeWatcher watcher (settings.getParentDirectory(), "settings");
    ASSERT_TRUE (watcher.isWatching());

    {
        const ScopedMask everyoneMayRead (0);
        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    }

    ASSERT_TRUE (app.waitForComponent ("Navigator", 20000)) << app.getProgramOutput();
    EXPECT_EQ (modeOf (settings), 0600) << "the older file is closed once read";

    // The secret typed into the options, which save it at once.
    const juce::String window ("Redundancy Options");
    ASSERT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", "100533" } })).ok());
    ASSERT_TRUE (app.waitForComponent ("secret", 20000, window));
    ASSERT_TRUE (app.setText ("secret", "stage secret", window).ok());
    ASSERT_TRUE (app.pressKey ("return", "secret").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return SettingsXml::get (settings, "red_secret") == juce::String ("stage secret"); }))
        << settings.loadFileAsString();
    EXPECT_EQ (modeOf (settings), 0600);

    // Another change, saved by the quit: the file is replaced once more.
    ASSERT_TRUE (app.setText ("secret", "another secret", window).ok());
    ASSERT_TRUE (app.pressKey ("return", "secret").ok());
    ASSERT_TRUE (app.quit().ok());
    EXPECT_TRUE (app.waitForExit (AppDriver::exitTimeoutMs).has_value());
    EXPECT_EQ (SettingsXml::get (settings, "red_secret"), juce::String ("another secret"));
    EXPECT_EQ (modeOf (settings), 0600);

    const auto seen = watcher.seen();
    EXPECT_FALSE (seen.isEmpty()) << "no write of the settings was seen";

    for (auto& entry : seen)
        EXPECT_TRUE (entry.endsWith (" 600")) << entry << " (all: " << seen.joinIntoString (", ") << ")";

    EXPECT_EQ (settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, "settings*").size(), 1)
        << "a temporary file was left behind";
}

} // namespace settingspermissionstest
