#pragma once
// The pixel-shader files of the "Shader" folder beside the program: their names, their text and
// the profile their first line names ("// Name.txt=ps_2_0").
#include <QString>
#include <QStringList>

// The name that stands for the combination of shader files (the main window's choice).
inline const QString ShaderCombinationName = QStringLiteral("_*ShaderCombine*_");

// The folder, with its separator at the end.
QString ShaderFolder();
// The "*.txt" files of the folder, by name.
QStringList ShaderFileNames();
// A plain name of a ".txt" file in the folder: no folder part, no "..", nothing hidden.
bool IsShaderFileName(const QString& name);
// The text of a file of the folder (its byte-order mark, else the system code page); empty when
// it cannot be read or the name is not a shader file's.
QString ReadShaderFile(const QString& name);
// A shader file's bytes as text: by their byte-order mark, else in the system code page.
QString DecodeShaderText(const QByteArray& bytes);
// Written as UTF-16 little-endian with a byte-order mark; false for a name that is not a
// shader file's or a file that cannot be written.
bool WriteShaderFile(const QString& name, const QString& text);
bool DeleteShaderFile(const QString& name);
// The text after the "=" of "=ps" on the first line, or nothing.
QString ShaderProfileOf(const QString& text);
// The first line set to name the profile: cut at its "=ps" and given "=" + profile, or a new
// first line "// name=profile" when it names none.
QString WithShaderProfileLine(const QString& text, const QString& name, const QString& profile);
