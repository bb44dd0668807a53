<?xml version="1.0" encoding="UTF-8"?>
<!-- The glossary of a term base as a user would get it with xsltproc, for bench/compare.sh
     (run with xsltproc's novalid option, as the DTD the term base names is not there).
     One row per termEntry: source term TAB source term note TAB source definition TAB
     target term LF, where the source is the entry's first langSet and the target its second.
     A field is the element's own text (text nodes and CDATA sections, not the text of
     inline markup such as <hi>). -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>

  <xsl:template match="/">
    <xsl:for-each select="martif/text/body/termEntry">
      <xsl:apply-templates select="langSet[1]/ntig/termGrp/term/text()"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:apply-templates select="langSet[1]/ntig/termGrp/termNote/text()"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:apply-templates select="langSet[1]/descripGrp/descrip/text()"/>
      <xsl:text>&#9;</xsl:text>
      <xsl:apply-templates select="langSet[2]/ntig/termGrp/term/text()"/>
      <xsl:text>&#10;</xsl:text>
    </xsl:for-each>
  </xsl:template>
</xsl:stylesheet>
