// SPDX-License-Identifier: Apache-2.0
// The markup scanner that CDF reading is built on: load a file, find the next
// element of a name at any depth, read one attribute, and small text helpers.
#ifndef RTPLAN_FORMATS_MARKUP_H
#define RTPLAN_FORMATS_MARKUP_H

#include <optional>
#include <string>
#include <string_view>

namespace rtplan::formats {

// Loads the whole file at `path` (a host path) through platform::Host(): each
// CR LF pair becomes LF and every NUL byte becomes a space, so the text holds no
// NUL. Empty optional when the file cannot be examined or opened, is not a
// regular file, or is larger than 1,048,576 bytes; std::bad_alloc when memory
// runs out.
std::optional<std::string> ReadTextFile(const std::string& path);

// What ReadTextFile does to the bytes it read, in one pass: joins each CR LF pair into
// one LF (a CR standing alone stays) and turns every NUL into a space.
void JoinCrLfAndBlankNuls(std::string& text);

// Positions and texts.
// A text is a std::string_view; a position in it is the rest of the text from
// that point on (a suffix view), and "no position" is an empty optional. All
// views handed out (name, attributes, content, returned positions, attribute
// values) point into the text that was searched, so they stay valid exactly as
// long as the buffer behind that text; copy what must be kept. A caller
// descends into an element by searching its content view.

// Finds the next element at or after the start of `text`, at any depth.
//   name        in: the element name to look for (exact, case-sensitive; only
//               its first 35 characters can match); empty means any element or
//               processing instruction. out: the name of the element found.
//               (A tag word holds at most 35 characters, the "/" of an end tag
//               included, so an element whose name has 35 or more characters
//               never finds its end tag and is unterminated.)
//   attributes  out: the raw text between the element name and the ">" of its
//               start tag (for a self-closing tag, up to its final "/").
//   content     out: the raw text between the start tag and the matching end tag.
//   capture     when false, attributes and content are not touched at all.
// Returns the position just after the element (just after the start tag for a
// self-closing tag or a processing instruction). Empty when nothing is found, for
// a start tag without ">" (name and, with capture, attributes are filled in; the
// attributes run to the end of the text), and for an element without its end
// tag (name, attributes and content are filled in; the content runs to the end
// of the text).
std::optional<std::string_view> FindElement(std::string_view text, std::string_view& name,
                                            std::string_view& attributes, std::string_view& content,
                                            bool capture);

// FindElement for a fixed name, with capture on; the found name is not returned.
std::optional<std::string_view> FindNamedElement(std::string_view text, std::string_view name,
                                                 std::string_view& attributes,
                                                 std::string_view& content);

// Reads attribute `attrName` from raw attribute text in the form NAME="value"
// (optional whitespace around "="). The first occurrence of the name that stands
// alone (preceded by the start of the text, a space, TAB, LF or the byte 7, and
// followed by one of those or "=") decides: true when "=" and a double quote
// follow it, and `value` is then the text up to the next double quote (or to
// the end of the text). Otherwise false and `value` is empty. `value` points
// into `attributes`.
bool GetAttribute(std::string_view attributes, std::string_view attrName, std::string_view& value);

// The text with every "<![CDATA[" marker and the "]]>" that closes it removed;
// the text inside and outside the sections is kept byte for byte, and a "]]>"
// that follows no opener stays.
std::string StripCdata(std::string_view text);

// Replaces every CR and LF by a space, in place.
void FlattenLineBreaks(std::string& text);

// Replaces every ASCII letter a to z by its capital, in place.
void ToUpper(std::string& text);

}  // namespace rtplan::formats

#endif  // RTPLAN_FORMATS_MARKUP_H
