#pragma once
// Things that are not regular files, put under a reader's file name: a FIFO, a folder and a
// device (a link to /dev/null), and a watch that keeps a reader which opens a FIFO from
// blocking the test run.
#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace notregular
{
enum class Kind
{
    fifo,
    folder,
    device
};

inline const char* nameOf(Kind kind)
{
    return kind == Kind::fifo ? "FIFO" : kind == Kind::folder ? "folder" : "device";
}

inline void PrintTo(Kind kind, std::ostream* os)
{
    *os << nameOf(kind);
}

constexpr Kind kAllKinds[] = { Kind::fifo, Kind::folder, Kind::device };

// Puts one at file's place (whatever was there goes); false when the system refuses.
inline bool make(const juce::File& file, Kind kind)
{
    file.deleteRecursively();
    file.getParentDirectory().createDirectory();
    const std::string path = file.getFullPathName().toStdString();
    switch (kind)
    {
        case Kind::fifo: return ::mkfifo(path.c_str(), 0644) == 0;
        case Kind::folder: return file.createDirectory().wasOk();
        case Kind::device: return ::symlink("/dev/null", path.c_str()) == 0;
    }
    return false;
}

// Runs read() on this thread. Meanwhile a second thread keeps trying to open the write end of
// the FIFO without blocking; that succeeds only while somebody holds the FIFO open for reading,
// so it succeeds exactly when the reader opened it (the check missing). The write end is then
// closed at once: the reader gets the end of the file instead of waiting for a writer for
// ever, and the test fails on the returned true instead of hanging the run.
inline bool readerOpenedFifo(const juce::File& fifo, const std::function<void()>& read)
{
    const std::string path = fifo.getFullPathName().toStdString();
    std::atomic<bool> done { false };
    std::atomic<bool> opened { false };
    std::thread watcher([&]
    {
        while (! done.load())
        {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                opened = true;
                ::close(fd);
            }
            std::this_thread::yield();
        }
    });
    read();
    done = true;
    watcher.join();
    return opened.load();
}

// Makes the thing and runs read() as above when it is a FIFO; true when a FIFO was opened.
inline bool readWith(const juce::File& file, Kind kind, const std::function<void()>& read)
{
    if (kind == Kind::fifo)
        return readerOpenedFifo(file, read);
    read();
    return false;
}
} // namespace notregular
