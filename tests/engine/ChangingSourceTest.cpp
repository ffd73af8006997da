// A source that another program rewrites while it is being copied.
#include "app/Settings.h"
#include "common/TempName.h"
#include "engine/RunState.h"
#include "engine/CopyEngine.h"
#include "tests/engine/EngineTestSupport.h"

namespace {

const FILETIME Monday = TimeAt(2026, 3, 2, 9, 0, 0);
const FILETIME Tuesday = TimeAt(2026, 3, 3, 9, 0, 0);
constexpr size_t Size = 3 << 20;  // three blocks of the copy

class ChangingSourceTest : public EngineTest {};

// The writer is a program of the host, which share modes do not bind: it rewrites the whole
// source in place each time a new temporary copy of it appears, up to `rewrites` times.
TEST_F(ChangingSourceTest, ACopyIsNeverAMixOfTwoVersions) {
    struct Case {
        int rewrites;
        int errors;
        bool copied;
    } cases[] = {{1, 0, true}, {2, 1, false}};
    const std::wstring source = temp / L"src\\gros.bin", copy = temp / L"dst\\src\\gros.bin";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rewrites);
        CurrentRun = RunState{};
        NewRun();
        view.log.clear();
        MakeDirs(temp / L"src");
        MakeDirs(temp / L"dst\\src");
        WriteFileAt(source, std::string(Size, 'A'), Tuesday);
        WriteFileAt(copy, "ancien", Monday);
        const std::string command =
            "dd if=/dev/zero of='" + HostPath(source) + "' bs=1048576 count=3 conv=notrunc status=none";
        int left = c.rewrites;
        std::wstring seen;
        DWORD otherWriter = 0;
        view.onEvents = [&] {
            for (const std::wstring& name : NamesIn(temp / L"dst\\src")) {
                if (left == 0 || !IsTemporaryName(name) || name == seen) continue;
                seen = name;
                --left;
                // A program of the system asking to write is refused while the copy reads.
                HANDLE other = CreateFileW(source.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
                otherWriter = other == INVALID_HANDLE_VALUE ? GetLastError() : 0;
                if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
                ASSERT_TRUE(RunOnHost(command));
            }
        };
        AnalyseAndCopy(temp / L"src", temp / L"dst");
        view.onEvents = nullptr;

        EXPECT_EQ(0, left);
        EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), otherWriter);
        EXPECT_EQ(c.errors, CurrentRun.ErrorCount);
        FILETIME copyTime = LastWriteOf(copy), sourceTime = LastWriteOf(source);
        if (c.copied) {
            // The second try copied the new version whole and took its time.
            EXPECT_TRUE(ReadBytes(copy) == std::string(Size, '\0'));
            EXPECT_EQ(0, CompareFileTime(&sourceTime, &copyTime));
        } else {
            EXPECT_EQ(std::vector<std::wstring>{L"Erreur: 32 - Fichier: " + source}, view.log);
            EXPECT_EQ("ancien", ReadBytes(copy));
            EXPECT_EQ(0, CompareFileTime(&Monday, &copyTime));
        }
        EXPECT_EQ(std::vector<std::wstring>{L"gros.bin"}, NamesIn(temp / L"dst\\src"));
    }
}

}  // namespace
