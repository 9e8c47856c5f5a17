#pragma once

#include <boost/json/error.hpp>
#include <boost/json/value.hpp>

#include "platform/web_runtime/LineBuffer.h"
#include "platform/web_runtime/PlatformJson.h"

// A script line parsed into its JSON value, except that the Base64 of a clipboard document stays
// where it lies in the line's text: a PDF may be as large as memory allows, and a copy in the
// value would touch as much memory again. Such a document is the "pdf" of the line's
// "pasteboard" or the "data" of one of its "items", written without escapes; its place in the
// value holds "". The text is kept only while a document lies in it.
class ParsedLine {
  public:
    // The null value, with no documents.
    ParsedLine() = default;

    // Sets `error`, and gives the null value, when the text is no JSON. Takes the text, leaving
    // it empty, where a document lies in it. Throws std::bad_alloc when memory runs out.
    static ParsedLine parse(LineBuffer& text, boost::json::error_code& error);

    const boost::json::value& value() const { return value_; }
    const PasteboardDocuments& documents() const { return documents_; }

  private:
    class Handler;

    LineBuffer text_;
    boost::json::value value_;
    PasteboardDocuments documents_;  // views of text_
};
