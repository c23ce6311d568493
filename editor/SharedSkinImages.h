#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The decoded skin pictures of the process, shared by every window of every plug-in instance
// (through juce::SharedResourcePointer: the editors and the processors hold it, so it goes when
// the last instance goes).
//
// A picture file is known by its real path, its modification time and its size: a window that
// asks for a file seen before gets the same decoded image without reading the file again. A file
// changed on disk (another time or size) is read again. Files with the same bytes under
// different names share one decoded image too (a skin's knob strips often are copies of one
// another): the bytes are identified by their size and a 128-bit hash.
//
// A modification time is trusted only once the file had kept it for a while when it was read:
// a file written twice within the file system's clock tick keeps its time, so a file read soon
// after it was written is read and hashed again by the next window that asks for it.
//
// A window that knows its pictures up front (prefetch) has the new ones decoded on a few
// threads at once; everything else happens on the calling thread.
//
// Lifetime: a picture stays while a window uses it, and the pictures of the most recently
// opened window stay after it closes, so that opening the window again decodes nothing. Others
// go when releaseUnused() finds that no window holds them (a skin the user left, a file that
// changed on disk).
//
// The images handed out are shared: their pixels must never be drawn into. Code that needs a
// changed picture works on a copy (juce::Image::createCopy) or on a new image.
//
// Message thread only, like the editors that use it.
class SharedSkinImages
{
public:
    SharedSkinImages() = default;

    // The decoded picture of the file: an empty image when the file is missing or is no picture
    // that SkinImageReader accepts.
    juce::Image get(const juce::File& file);

    // Reads the files not known yet and decodes their distinct pictures side by side, so that a
    // window's get() calls that follow find them ready.
    void prefetch(const juce::Array<juce::File>& files);

    // A window starts asking for its pictures: from now on the pictures it gets are the ones
    // kept when it closes.
    void beginWindow();

    // Lets go of the pictures that no window holds, except those of the latest window.
    void releaseUnused();

    // Lets go of every picture that no window holds (the next window decodes afresh).
    void releaseAllUnused();

    struct Statistics
    {
        int fileReads = 0;       // files read (and hashed)
        int decodes = 0;         // pictures decoded
        int pictures = 0;        // decoded pictures held now
        juce::int64 pixelBytes = 0;   // their memory
    };
    Statistics getStatistics() const;

private:
    struct Hash
    {
        std::uint64_t a = 0, b = 0;
        bool operator==(const Hash& o) const { return a == o.a && b == o.b; }
    };
    static Hash hashBytes(const void* data, size_t size);

    struct Picture
    {
        Hash hash;
        size_t size = 0;
        juce::Image image;
        std::uint64_t window = 0;   // the latest window that asked for it
    };
    struct FileRecord
    {
        std::int64_t modified = 0;   // nanoseconds of the file system's clock
        std::int64_t size = 0;
        std::int64_t readAt = 0;     // when the bytes were read, same clock
        std::uint64_t window = 0;    // the window they were read for
        std::shared_ptr<Picture> picture;
    };
    struct Stamp
    {
        std::string key;   // the real path
        std::int64_t modified = 0;
        std::int64_t size = 0;
    };
    struct Read
    {
        juce::MemoryBlock bytes;   // let go once decoded, or once known to repeat other bytes
        size_t size = 0;           // the file's size in bytes
        Hash hash;
        std::int64_t readAt = 0;
    };

    static constexpr size_t kDecodeThreads = 4;

    static bool stat(const juce::File& file, Stamp& stamp);
    std::shared_ptr<Picture> known(const Stamp& stamp) const;
    bool readBytes(const juce::File& file, Read& read);
    std::shared_ptr<Picture> withContent(const Hash& hash, size_t size) const;
    std::shared_ptr<Picture> pictureOf(const Read& read, juce::Image image);
    void remember(const Stamp& stamp, const Read& read, const std::shared_ptr<Picture>& picture);
    void release(bool keepLatestWindow);

    std::vector<std::shared_ptr<Picture>> pictures;
    std::map<std::string, FileRecord> files;
    std::uint64_t window = 0;
    int fileReads = 0;
    int decodes = 0;

    JUCE_DECLARE_NON_COPYABLE(SharedSkinImages)
};

// A window's hold on the process's shared pictures. A window declares it before its own image
// members: it goes after them, and then lets go of the pictures that no window shows any more.
class SharedSkinImagesHold
{
public:
    SharedSkinImagesHold() = default;
    ~SharedSkinImagesHold() { shared->releaseUnused(); }
    SharedSkinImages* operator->() const { return &shared.get(); }

private:
    juce::SharedResourcePointer<SharedSkinImages> shared;

    JUCE_DECLARE_NON_COPYABLE(SharedSkinImagesHold)
};
