// The compound-file layer: any image is read whole or refused; one read whole is written
// again (when its names can be written) and reads back the same.
#include "FuzzTarget.h"

#include "platform/CompoundFile.h"

namespace {

// Two trees match when their names, class ids and counts of streams and storages agree, every
// stream of a has a stream of that name in b with the same bytes, and every storage of a has one
// of that name in b that matches in turn, compared recursively.
bool SameTree(const platform::CompoundStorage& a, const platform::CompoundStorage& b)
{
    if (a.name != b.name || a.classId != b.classId || a.streams.size() != b.streams.size()
        || a.storages.size() != b.storages.size())
        return false;
    for (const platform::CompoundStream& stream : a.streams) {
        const QByteArray* other = b.FindStream(stream.name);
        if (!other || *other != stream.bytes)
            return false;
    }
    for (const platform::CompoundStorage& storage : a.storages) {
        const platform::CompoundStorage* other = b.FindStorage(storage.name);
        if (!other || !SameTree(storage, *other))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    platform::CompoundStorage root;
    QString error;
    const auto status = platform::CCompoundFile::FromBytes(fuzzing::Bytes(data, size), root, &error);
    // A refusal must carry a reason, and any status other than Ok ends the input here.
    if (status != platform::CCompoundFile::ReadStatus::Ok) {
        fuzzing::Require(!error.isEmpty(), "a refused compound file without a reason");
        return 0;
    }
    QByteArray image;
    // A tree that ToBytes cannot write is no failure; only a written image must read back Ok and
    // match the first tree.
    if (!platform::CCompoundFile::ToBytes(root, image))
        return 0;
    platform::CompoundStorage again;
    fuzzing::Require(platform::CCompoundFile::FromBytes(image, again) == platform::CCompoundFile::ReadStatus::Ok,
                     "a compound file written from a read one cannot be read");
    fuzzing::Require(SameTree(root, again), "a compound file written from a read one reads back different");
    return 0;
}
