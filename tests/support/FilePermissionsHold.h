#pragma once

namespace velmora::test
{

/** Makes file permissions hold for the calling thread while it exists, also for the superuser, who
    otherwise reads and looks into whatever he likes: it lowers the thread's effective capabilities to
    override file and folder permissions, and raises them again when it goes. For anyone else it does
    nothing, and permissions hold anyway.

    Capabilities belong to a thread: files opened on other threads meanwhile are not held back.

    @code
    FilePermissionsHold hold;
    ASSERT_TRUE (hold.holds());               // from here an unreadable file cannot be read here
    @endcode
*/
class FilePermissionsHold
{
public:
    FilePermissionsHold();
    ~FilePermissionsHold();

    /** False when the superuser's capabilities could not be lowered. */
    bool holds() const noexcept     { return holding; }

private:
    bool holding = true, lowered = false;

    FilePermissionsHold (const FilePermissionsHold&) = delete;
    FilePermissionsHold& operator= (const FilePermissionsHold&) = delete;
};

} // namespace velmora::test
