/*
 * Makes snippet ids with libuuid, dropping the terminator from the 37-character buffer.
 */
#include <uuid/uuid.h>

#include "library/snippet_id.h"

namespace quillmar {

std::string newSnippetId() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  char text[37];
  uuid_unparse_upper(uuid, text);
  return std::string(text, 36);
}

}  // namespace quillmar
