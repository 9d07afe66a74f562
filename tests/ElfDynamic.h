#pragma once

// What the loader reads from a 64-bit ELF program's dynamic section: the libraries it needs
// and the folders of its run path, where an empty entry means the folder the program is
// started in.

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qelm::testing {

struct ElfDynamic {
    std::vector<std::string> needed;
    bool hasRunPath = false;           // a DT_RUNPATH or DT_RPATH entry is there
    std::vector<std::string> runPath;  // its folders, split at ":", empty ones kept
};

namespace elf_detail {

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) {
        throw std::runtime_error("ELF file cut short");
    }
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

inline std::string TextAt(const std::string& bytes, std::size_t offset) {
    if (offset >= bytes.size()) {
        throw std::runtime_error("ELF string outside the file");
    }
    return std::string(bytes.c_str() + offset);
}

}  // namespace elf_detail

/// Whether the loader reads run-path folder `folder` relative to the folder the program is
/// started in: an empty one or one that is neither absolute nor the program's own place.
inline bool NamesStartFolder(const std::string& folder) {
    return !folder.starts_with('/') && !folder.starts_with("$ORIGIN") &&
           !folder.starts_with("${ORIGIN}");
}

/// The run-path folders of `dynamic` that name the start folder.
inline std::vector<std::string> StartFolderEntries(const ElfDynamic& dynamic) {
    std::vector<std::string> entries;
    for (const std::string& folder : dynamic.runPath) {
        if (NamesStartFolder(folder)) {
            entries.push_back(folder);
        }
    }
    return entries;
}

/// The dynamic section of the 64-bit ELF file at `path`; raises std::runtime_error for a file
/// that is not one.
inline ElfDynamic ReadElfDynamic(const std::string& path) {
    using elf_detail::At;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto header = At<Elf64_Ehdr>(bytes, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(path + " is not a 64-bit ELF file");
    }
    ElfDynamic dynamic;
    for (std::size_t s = 0; s < header.e_shnum; ++s) {
        const auto section = At<Elf64_Shdr>(bytes, header.e_shoff + s * header.e_shentsize);
        if (section.sh_type != SHT_DYNAMIC) {
            continue;
        }
        const auto strings =
            At<Elf64_Shdr>(bytes, header.e_shoff + section.sh_link * header.e_shentsize);
        for (std::size_t e = 0; e * sizeof(Elf64_Dyn) < section.sh_size; ++e) {
            const auto entry = At<Elf64_Dyn>(bytes, section.sh_offset + e * sizeof(Elf64_Dyn));
            if (entry.d_tag == DT_NULL) {
                break;
            }
            const auto text = [&] {
                return elf_detail::TextAt(bytes, strings.sh_offset + entry.d_un.d_val);
            };
            if (entry.d_tag == DT_NEEDED) {
                dynamic.needed.push_back(text());
            } else if (entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH) {
                dynamic.hasRunPath = true;
                std::stringstream folders(text() + ":");
                for (std::string folder; std::getline(folders, folder, ':');) {
                    dynamic.runPath.push_back(folder);
                }
            }
        }
    }
    return dynamic;
}

}  // namespace qelm::testing
