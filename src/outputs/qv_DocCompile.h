#pragma once
// The printed document in its PDF, RTF and printable forms: one driver, the output a switch.

namespace qv {

class TfrmCompile;

// Rtf covers the RTF file and the printable document, as the dialog's document tab chooses.
enum class TDocOutput { Pdf, Rtf };

// True when the document was written.
bool CompileDocumentOutput(TfrmCompile &dialog, TDocOutput output);

} // namespace qv
