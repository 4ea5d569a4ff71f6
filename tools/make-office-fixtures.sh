#!/usr/bin/env bash
# Writes the word processor's documents that the text reader tests read:
# one styled document (bold, italic, underlined and coloured runs, accented,
# Greek and CJK letters, braces and a backslash, a tab, an empty paragraph)
# saved by headless LibreOffice as RTF and as HTML, and beside them its own
# plain-text export, which the tests take as the text each reading must
# give. Not run by CI: the outputs are kept in tests/text/office/, and this
# script remakes them (Debian: libreoffice-writer-nogui).
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/text/office
office=$(command -v soffice || command -v libreoffice || true)
if [[ -z "$office" ]]; then
    echo "make-office-fixtures: soffice is not installed" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/styled.fodt" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
    xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
    xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
    office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:automatic-styles>
  <style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
  <style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="U" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-width="auto" style:text-underline-color="font-color"/></style:style>
  <style:style style:name="R" style:family="text"><style:text-properties fo:color="#c00000"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:text>
   <text:p>Plain words, then <text:span text:style-name="B">bold</text:span>, <text:span text:style-name="I">italic</text:span> and <text:span text:style-name="U">underlined</text:span> ones.</text:p>
   <text:p>Caf&#xE9; na&#xEF;ve &#xC5;ngstr&#xF6;m &#x3B1;&#x3B2;&#x3B3; &#x65E5;&#x672C;</text:p>
   <text:p><text:span text:style-name="R">red</text:span><text:tab/>after a tab</text:p>
   <text:p/>
   <text:p>{braces} \ back &amp; &lt;angle&gt;</text:p>
   <text:p>last line</text:p>
  </office:text>
 </office:body>
</office:document>
EOF

mkdir -p "$out"
"$office" --headless --convert-to rtf --outdir "$work" "$work/styled.fodt" >/dev/null
"$office" --headless --convert-to "html:HTML (StarWriter)" --outdir "$work" "$work/styled.fodt" >/dev/null
"$office" --headless --convert-to "txt:Text (encoded):UTF8" --outdir "$work" "$work/styled.fodt" >/dev/null
cp "$work/styled.rtf" "$work/styled.html" "$work/styled.txt" "$out/"
echo "make-office-fixtures: wrote $out/styled.rtf, styled.html and styled.txt"
