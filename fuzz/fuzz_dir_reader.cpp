// Fuzz target: the directory reader over a file-backed block source of arbitrary bytes. The
// first byte picks index mode (descriptor at block 1) or the medium's merge mode (block 16).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dwhost/ui.h"
#include "dwlayout.h"
#include "layout/dir_reader.h"

namespace {

class QuietUi : public dwhost::UiHost {
public:
    int MessageBox(const std::string&, const std::string&, unsigned style) override
    {
        return dwhost::DefaultButtonAnswer(style);
    }
    int ShowEngineDialog(dwhost::EngineDialog& dialog) override
    {
        return dwhost::DefaultDialogAnswer(dialog.kind);
    }
};

std::string TempPath()
{
    static std::string path = [] {
        char name[] = "/tmp/fuzz_dir_reader-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QuietUi ui;
    dwhost::InstallUiHost(&ui);
    if (size < 1) return 0;
    const bool indexMode = (data[0] & 1) != 0;
    const std::string path = TempPath();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    zezNew(DM_CDROM, 1);
    LoadTreeFromBlockFile(0, path, indexMode ? 1 : 16, indexMode);
    // Lay the loaded tree out and save nothing: positions of whatever was read must compute.
    zezRefreshPosition();
    return 0;
}
