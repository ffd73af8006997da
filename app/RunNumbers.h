#pragma once
// What a backup or restore did, kept with its last result: files copied, bytes copied and
// surplus files deleted. Stored beside the last-result keys; settings written by an older
// version lack them, and their runs then have no numbers.
#include <cstdint>
#include <string>

struct RunNumbers {
    bool Known = false;        // the keys were there
    long FilesCopied = 0;
    int64_t BytesCopied = 0;
    long FilesDeleted = 0;
};

// prefix: the moment's key ("LastSave", "LastRestErr", ...), which the three keys extend
// with "NbCopies", "Octets" and "NbEffaces".
RunNumbers ReadRunNumbers(const std::wstring& section, const std::wstring& prefix);
void WriteRunNumbers(const std::wstring& section, const std::wstring& prefix, const RunNumbers& numbers);
