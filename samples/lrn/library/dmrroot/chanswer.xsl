<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:param name="mode" select="'questions'"/>
  <xsl:param name="imgroot" select="''"/>
  <xsl:param name="lang" select="'english'"/>
  <xsl:variable name="labels" select="document('labels.xml')/labels"/>
  <xsl:variable name="l" select="$labels/ezLabels[@lang=$lang]"/>
  <xsl:template match="/">
    <xsl:apply-templates select="*"/>
  </xsl:template>
  <xsl:template match="ezEnglish|ezFrench|ezSpanish">
    <xsl:variable name="n" select="string(ezSet/@set)"/>
    <html>
      <head>
        <title><xsl:value-of select="ezTitle"/></title>
        <link rel="stylesheet" href="../course.css"/>
        <script src="../course.js"></script>
      </head>
      <body class="answers">
        <div class="bar">
          <a id="prev" href="dmrnav.htm?action=prevchapter">&#8592;</a>
          <a id="next" href="dmrnav.htm?action=nextchapter">&#8594;</a>
          <span class="lang" id="lang"></span>
        </div>
        <h1 id="title"><xsl:value-of select="ezTitle"/></h1>
        <p class="mode">mode: <span id="mode"><xsl:value-of select="$mode"/></span></p>
        <p id="body"><img src="{$imgroot}marsh.gif" alt="" class="pic"/><xsl:value-of select="ezBody"/></p>
        <xsl:for-each select="ezSet/ezQuestion">
          <div class="question" id="{@id}">
            <p><b><xsl:value-of select="$l/@question"/><xsl:text> </xsl:text><xsl:value-of select="position()"/>. </b><xsl:value-of select="ezText"/></p>
            <p class="answer"><xsl:value-of select="$l/@answer"/>: <xsl:value-of select="ezAnswer"/></p>
          </div>
        </xsl:for-each>
        <p><a id="toquestions" href="dmrnav.htm?action=showchapter&amp;mode=questions&amp;chapter={$n}"><xsl:value-of select="$l/@back"/></a></p>
        <xsl:if test="not(ezSet)">
          <h2 id="contents"><xsl:value-of select="$l/@contents"/></h2>
          <ol>
            <xsl:for-each select="$labels/toc/entry">
              <li><a id="toc{@n}" href="dmrnav.htm?action=showchapter&amp;mode=questions&amp;chapter={@n}"><xsl:value-of select="@*[name()=$lang]"/></a></li>
            </xsl:for-each>
          </ol>
          <ul class="tools">
            <li><a id="video" href="dmrnav.htm?action=lrnvideo&amp;video=tbs01.mpg"><xsl:value-of select="$l/@video"/></a></li>
            <li><a id="picture" href="marsh.gif"><xsl:value-of select="$l/@picture"/></a></li>
            <li><a id="help" href="dmrnav.htm?action=lrnhelp"><xsl:value-of select="$l/@help"/></a></li>
            <li><a id="print" href="dmrnav.htm?action=lrnprint"><xsl:value-of select="$l/@print"/></a></li>
            <li><a id="exlink" href="dmrnav.htm?action=exlink&amp;url=https://example.org/marsh"><xsl:value-of select="$l/@link"/></a></li>
            <li><a id="search" href="dmrnav.htm?action=search&amp;criteria=tide"><xsl:value-of select="$l/@search"/> "tide"</a></li>
            <li><a id="mark" href="#" onclick="markTerms('tide marsh'); return false;">tide, marsh</a></li>
          </ul>
        </xsl:if>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
