<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:param name="mode" select="'questions'"/>
  <xsl:param name="imgroot" select="''"/>
  <xsl:param name="lang" select="'english'"/>
  <xsl:variable name="labels" select="document('labels.xml')/labels"/>
  <xsl:variable name="l" select="$labels/ezLabels[@lang=$lang]"/>
  <xsl:template match="/">
    <html>
      <head>
        <title><xsl:value-of select="$labels/toc/entry[@n='5']/@*[name()=$lang]"/></title>
        <link rel="stylesheet" href="course.css"/>
        <script src="course.js"></script>
      </head>
      <body class="progress">
        <div class="bar">
          <a id="prev" href="dmrnav.htm?action=prevchapter">&#8592;</a>
          <a id="next" href="dmrnav.htm?action=nextchapter">&#8594;</a>
          <span class="lang" id="lang"></span>
        </div>
        <h1 id="title"><xsl:value-of select="$labels/toc/entry[@n='5']/@*[name()=$lang]"/></h1>
        <form name="ezset" action="dmrnav.htm" onsubmit="return false;">
          <table>
            <tr><th></th><th>4</th><th>6</th><th>7</th></tr>
            <xsl:for-each select="rows/row">
              <tr>
                <td><xsl:value-of select="@id"/></td>
                <td><input type="text" id="col4_{@id}" value="{col4ans}"/></td>
                <td><input type="text" id="col6_{@id}" value="{col6ans}"/></td>
                <td><input type="text" id="col7_{@id}" value="{col7ans}"/></td>
              </tr>
            </xsl:for-each>
          </table>
        </form>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
