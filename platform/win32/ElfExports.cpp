#include "platform/win32/ElfExports.h"
#include <elf.h>
#include <QFile>
#include <cstring>

namespace {

// Larger files are not plug-ins.
constexpr qint64 kMaxFile = 256ll << 20;

template <class T>
bool ReadAt(const QByteArray& b, std::uint64_t offset, T& out) {
  if (offset > std::uint64_t(b.size()) || sizeof(T) > std::uint64_t(b.size()) - offset) return false;
  std::memcpy(&out, b.constData() + offset, sizeof(T));
  return true;
}

template <class Ehdr, class Shdr, class Sym>
bool Exports(const QByteArray& b, const char* name) {
  Ehdr eh;
  if (!ReadAt(b, 0, eh) || eh.e_type != ET_DYN || eh.e_shentsize != sizeof(Shdr)) return false;
  const std::size_t wanted = std::strlen(name);
  for (std::uint32_t i = 0; i < eh.e_shnum; ++i) {
    Shdr sh;
    if (!ReadAt(b, eh.e_shoff + std::uint64_t(i) * sizeof(Shdr), sh)) return false;
    if (sh.sh_type != SHT_DYNSYM || sh.sh_entsize != sizeof(Sym)) continue;
    Shdr strings;
    if (sh.sh_link >= eh.e_shnum || !ReadAt(b, eh.e_shoff + std::uint64_t(sh.sh_link) * sizeof(Shdr), strings)) return false;
    if (strings.sh_offset > std::uint64_t(b.size()) || strings.sh_size > std::uint64_t(b.size()) - strings.sh_offset) return false;
    const std::uint64_t count = sh.sh_size / sizeof(Sym);
    for (std::uint64_t s = 0; s < count; ++s) {
      Sym sym;
      if (!ReadAt(b, sh.sh_offset + s * sizeof(Sym), sym)) return false;
      if (sym.st_shndx == SHN_UNDEF || sym.st_name + wanted >= strings.sh_size) continue;
      const int bind = sym.st_info >> 4, type = sym.st_info & 0xF;
      if ((bind != STB_GLOBAL && bind != STB_WEAK) || type != STT_FUNC) continue;
      const char* at = b.constData() + strings.sh_offset + sym.st_name;
      if (std::memcmp(at, name, wanted) == 0 && at[wanted] == '\0') return true;
    }
  }
  return false;
}

}  // namespace

bool ElfBytesExportSymbol(const QByteArray& bytes, const char* name) {
  if (bytes.size() < EI_NIDENT || std::memcmp(bytes.constData(), ELFMAG, SELFMAG) != 0 || !name || !*name) return false;
  if (bytes[EI_DATA] != ELFDATA2LSB) return false;
  if (bytes[EI_CLASS] == ELFCLASS64) return Exports<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(bytes, name);
  if (bytes[EI_CLASS] == ELFCLASS32) return Exports<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(bytes, name);
  return false;
}

bool ElfExportsSymbol(const QString& path, const char* name) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFile) return false;
  return ElfBytesExportSymbol(f.readAll(), name);
}
