/*
 * Maps a four-page file in a child process, guards the mapping and reads it in two rounds, first
 * with the file truncated under the mapping and then restored, and the parent compares the text
 * both rounds send back.
 */
#include "common/InChild.h"
#include "platform/sys/MappedReadGuard.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

// A guarded mapping of a file cut short reads zeros where pages were lost
// and says so; a range guarded again in the same place starts clean. In a
// child, so that a fault fails the test instead of ending it.
TEST(MappedReadGuard, ACutFileReadsAsZerosAndTheGuardSaysItFaulted)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("GEMAPPT")));
    const long page = ::sysconf(_SC_PAGESIZE);
    const ChildOutcome outcome = inChild(
        [&] {
            const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const QByteArray bytes(4 * page, 'x');
            if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
                return QByteArray("no file");
            QByteArray out;
            for (const bool cut : {true, false}) {
                // The volatile pointer makes each read below a real memory access, so a lost page
                // does fault.
                auto* p =
                    static_cast<volatile char*>(::mmap(nullptr, size_t(bytes.size()), PROT_READ, MAP_SHARED, fd, 0));
                if (p == MAP_FAILED)
                    return QByteArray("no mapping");
                const int range = sys::guardMappedRange(const_cast<char*>(p), size_t(bytes.size()));
                // Taken as a baseline, so each round reports only the faults mended since this
                // point.
                const std::uint64_t mended = sys::mappedFaultsMended();
                // Cutting after mapping and guarding leaves pages 1 to 3 mapped with no file
                // behind them; touching them raises SIGBUS.
                if (cut && ::ftruncate(fd, page) != 0)
                    return QByteArray("not cut");
                const char read[] = {p[0], p[page - 1], p[page], p[3 * page + 7]};
                out += QByteArray(read, sizeof read).toHex() +
                       (sys::mappedRangeFaulted(range) ? " faulted" : " sound") + ' ' +
                       QByteArray::number(sys::mappedFaultsMended() - mended) + ' ' +
                       (sys::unguardMappedRange(range) ? "faulted" : "sound") + '\n';
                ::munmap(const_cast<char*>(p), size_t(bytes.size()));
                // Growing alone would fill the lost pages with zeros, so the x bytes are
                // rewritten; pwrite at 0 ignores the offset the first write left at the end.
                if (cut && (::ftruncate(fd, bytes.size()) != 0 ||
                            ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) != bytes.size()))
                    return QByteArray("not grown back");
            }
            ::close(fd);
            return out;
        },
        std::chrono::seconds(20));
    ASSERT_TRUE(outcome.done) << "the read ended the process: " << outcome.written.toStdString();
    // 'x' is 0x78: the cut round keeps both bytes of page 0 and reads 00 from pages 1 and 3, with
    // one mend counted for both.
    EXPECT_EQ(outcome.written.toStdString(), "78780000 faulted 1 faulted\n78787878 sound 0 sound\n");
}
