#pragma once

#include <QString>

namespace cli {

/// A file name as GNU coreutils say it in their messages (`cat`, `ls --quoting-style=shell-escape`
/// with ':' quoted), so that it is said on one line and reads back in a shell as the same name:
///   plain.txt  привет.txt          unchanged: letters, digits, "%+,-./@]_" and other printable
///                                  characters that the shell reads as they are
///   'a b'  'a:b'  '$x'             in single quotes
///   "it's"                         in double quotes: a ' and nothing else the shell reads there
///   'a'$'\n''b'  ''$'\357\350'     what cannot be shown (a line break, a control character, a
///                                  byte that is no UTF-8, given as fromNativeName() gives it) as
///                                  an escape in $'...'
/// The empty name is ''. Names that hold a ' and end with an escape come out without the extra
/// '' that coreutils 9.1 put in front of them, and the same for the one it gets wrong when such a
/// name also begins with an escape.
QString quotedName(const QString& name);

} // namespace cli
