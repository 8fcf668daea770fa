/*
 * Escapes a path or name only when it holds a control character or a byte that is not well-formed
 * UTF-8, and otherwise returns it unchanged. MessageName and QuotedMessageName use shell quoting
 * that switches between '...' and $'...'. CQuotedName uses C double-quote escapes instead. Every
 * scan steps through DecodeUtf8 units, so an invalid byte is escaped alone (length 1) while a
 * valid multibyte character is copied whole. Both styles share AppendEscaped, so a control byte
 * gets the same escape in either.
 */
#include "text/message_name.h"

#include <cstdint>

#include "text/utf8.h"

namespace quendry {
namespace {

// C0 controls, DEL and the C1 range U+0080..U+009F; callers test valid() first, so the negative
// code point of an invalid unit never reaches here.
bool IsControl(std::int32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// An empty path needs no escaping, so it comes back empty or as '' from the callers.
bool NeedsEscaping(std::string_view path) {
  for (std::size_t pos = 0; pos < path.size();) {
    const Utf8Unit c = DecodeUtf8(path, pos);
    if (!c.valid() || IsControl(c.code_point)) return true;
    pos += c.length;
  }
  return false;
}

// Seven bytes get their named escape; any other byte gets exactly three octal digits, so a digit
// that follows can't join the escape: 0x1B gives 0, 3, 3 (\033) and 0xFF gives \377.
void AppendEscaped(unsigned char byte, std::string& out) {
  out.push_back('\\');
  switch (byte) {
    case '\a':
      out.push_back('a');
      return;
    case '\b':
      out.push_back('b');
      return;
    case '\f':
      out.push_back('f');
      return;
    case '\n':
      out.push_back('n');
      return;
    case '\r':
      out.push_back('r');
      return;
    case '\t':
      out.push_back('t');
      return;
    case '\v':
      out.push_back('v');
      return;
    default:
      out.push_back(static_cast<char>('0' + (byte >> 6)));
      out.push_back(static_cast<char>('0' + ((byte >> 3) & 7)));
      out.push_back(static_cast<char>('0' + (byte & 7)));
  }
}

// Plain text goes within '...'; each run of characters to escape goes within $'...'
// between them; a quote becomes '\''.
std::string ShellEscaped(std::string_view path) {
  // Traced for "a\nb": 'a' gives 'a; the LF opens $' to give 'a'$'\n; then 'b' closes it with ''
  // to give 'a'$'\n''b; the final quote gives 'a'$'\n''b'.
  std::string out = "'";
  bool escaping = false;  // inside $'...'
  for (std::size_t pos = 0; pos < path.size();) {
    const Utf8Unit c = DecodeUtf8(path, pos);
    if (!c.valid() || IsControl(c.code_point)) {
      if (!escaping) out += "'$'";
      escaping = true;
      for (std::size_t i = 0; i < c.length; ++i) {
        AppendEscaped(static_cast<unsigned char>(path[pos + i]), out);
      }
    } else if (path[pos] == '\'') {
      // Closes whichever quoting is open.
      out += "'\\''";
      // The '\'' sequence closes whichever quoting was open and ends by opening plain '...', so
      // plain quoting is what follows.
      escaping = false;
    } else {
      // '' ends the $'...' run and reopens plain quoting.
      if (escaping) out += "''";
      escaping = false;
      out.append(path.substr(pos, c.length));
    }
    pos += c.length;
  }
  // Both '...' and $'...' close with a single quote, so one closer serves either state.
  out.push_back('\'');
  return out;
}

}  // namespace

std::string MessageName(std::string_view path) {
  return NeedsEscaping(path) ? ShellEscaped(path) : std::string(path);
}

// Nothing to escape, so the path is wrapped as it stands.
std::string QuotedMessageName(std::string_view path) {
  if (NeedsEscaping(path)) return ShellEscaped(path);
  std::string quoted(1, '\'');
  quoted.append(path);
  quoted.push_back('\'');
  return quoted;
}

std::string CQuotedName(std::string_view name) {
  if (!NeedsEscaping(name)) return std::string(name);
  std::string quoted(1, '"');
  for (std::size_t pos = 0; pos < name.size();) {
    const Utf8Unit c = DecodeUtf8(name, pos);
    if (!c.valid() || IsControl(c.code_point)) {
      for (std::size_t i = 0; i < c.length; ++i) {
        AppendEscaped(static_cast<unsigned char>(name[pos + i]), quoted);
      }
    } else {
      if (name[pos] == '"' || name[pos] == '\\') quoted.push_back('\\');
      quoted.append(name.substr(pos, c.length));
    }
    pos += c.length;
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace quendry
