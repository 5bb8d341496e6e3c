#pragma once
// The server engine's rewrite (engines/postgres/pg_rewrite.cpp) still reads
// tokens under these names until it prints from the front end's tree; the one
// tokenizer is the front end's (oracle/lexer.h).

#include "platform/data/oracle/lexer.h"

namespace kavro::data::dialect::detail {

using ::kavro::data::oracle::Token;
using ::kavro::data::oracle::TokenKind;
using ::kavro::data::oracle::tokenize;

} // namespace kavro::data::dialect::detail
