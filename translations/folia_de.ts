<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LearnerRecord</name>
    <message>
        <source>There are no annotations to export.</source>
        <translation>Es gibt keine Anmerkungen zum Exportieren.</translation>
    </message>
    <message>
        <source>annotations merged</source>
        <translation>Anmerkungen zusammengeführt</translation>
    </message>
    <message>
        <source>no new annotations</source>
        <translation>keine neuen Anmerkungen</translation>
    </message>
    <message>
        <source>answers taken: %1</source>
        <translation>übernommene Antworten: %1</translation>
    </message>
    <message>
        <source>answers changed here and kept: %1</source>
        <translation>hier geänderte und beibehaltene Antworten: %1</translation>
    </message>
    <message>
        <source>the reading position</source>
        <translation>die Leseposition</translation>
    </message>
    <message>
        <source>Taken in from %1: %2</source>
        <translation>Übernommen aus %1: %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xportieren...</translation>
    </message>
    <message>
        <source>Write every note, highlight and bookmark to a file</source>
        <translation>Alle Notizen, Markierungen und Lesezeichen in eine Datei schreiben</translation>
    </message>
    <message>
        <source>Write every bookmark, note and highlight to a file</source>
        <translation>Alle Lesezeichen, Notizen und Markierungen in eine Datei schreiben</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Webseite (*.html)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>Export Annotations</source>
        <translation>Anmerkungen exportieren</translation>
    </message>
    <message>
        <source>The annotations could not be written to %1: %2</source>
        <translation>Die Anmerkungen konnten nicht in %1 geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Open Publication</source>
        <translation>Publikation öffnen</translation>
    </message>
    <message>
        <source>Publications (*.ezp *.EZP)</source>
        <translation>Publikationen (*.ezp *.EZP)</translation>
    </message>
</context>
<context>
    <name>folia::ui::ClientStart</name>
    <message>
        <source>The folder %1 holds no publication project file (.ezp).</source>
        <translation>Der Ordner %1 enthält keine Projektdatei einer Publikation (.ezp).</translation>
    </message>
    <message>
        <source>The folder %1 holds several publications. Choose one:</source>
        <translation>Der Ordner %1 enthält mehrere Publikationen. Wählen Sie eine aus:</translation>
    </message>
</context>
<context>
    <name>folia::ui::FindBar</name>
    <message>
        <source>Find in page</source>
        <translation>In der Seite suchen</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Vorheriger Treffer (Umschalt+Eingabe)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Nächster Treffer (Eingabe)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Schließen (Esc)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Suchleiste schließen</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>folia::ui::HighContrastPages</name>
    <message>
        <source>&amp;High Contrast Pages</source>
        <translation>Seiten mit &amp;hohem Kontrast</translation>
    </message>
</context>
<context>
    <name>folia::ui::KeyboardShortcutsDialog</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
</context>
<context>
    <name>folia::ui::OutsideOpening</name>
    <message>
        <source>Open %1 outside the reader?</source>
        <translation>%1 außerhalb des Readers öffnen?</translation>
    </message>
    <message>
        <source>%1 is not opened, as it is not an audio or video file.</source>
        <translation>%1 wird nicht geöffnet, da es keine Audio- oder Videodatei ist.</translation>
    </message>
</context>
<context>
    <name>folia::ui::PaneFocusCycle</name>
    <message>
        <source>Next Pane</source>
        <translation>Nächster Bereich</translation>
    </message>
    <message>
        <source>Previous Pane</source>
        <translation>Vorheriger Bereich</translation>
    </message>
</context>
<context>
    <name>folia::ui::PublicationChooser</name>
    <message>
        <source>Open Publication</source>
        <translation>Publikation öffnen</translation>
    </message>
    <message>
        <source>No publication was opened yet.</source>
        <translation>Es wurde noch keine Publikation geöffnet.</translation>
    </message>
    <message>
        <source>Recent publications:</source>
        <translation>Zuletzt geöffnete Publikationen:</translation>
    </message>
    <message>
        <source>Recent publications</source>
        <translation>Zuletzt geöffnete Publikationen</translation>
    </message>
    <message>
        <source>&amp;Open File...</source>
        <translation>Datei ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
</context>
<context>
    <name>folia::ui::QuickSearchBar</name>
    <message>
        <source>Search the full text: type words and press Enter</source>
        <translation>Volltextsuche: Wörter eingeben und Eingabe drücken</translation>
    </message>
    <message>
        <source>Quick search</source>
        <translation>Schnellsuche</translation>
    </message>
    <message>
        <source>Recent ▾</source>
        <translation>Zuletzt ▾</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Letzte Suchen</translation>
    </message>
    <message>
        <source>Results ▾</source>
        <translation>Ergebnisse ▾</translation>
    </message>
    <message>
        <source>Pages found by the last search</source>
        <translation>Von der letzten Suche gefundene Seiten</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReadAloud</name>
    <message>
        <source>Read &amp;Aloud</source>
        <translation>&amp;Vorlesen</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Lesen</translation>
    </message>
    <message>
        <source>&amp;Stop Reading</source>
        <translation>Vorlesen &amp;beenden</translation>
    </message>
    <message>
        <source>S&amp;low</source>
        <translation>&amp;Langsam</translation>
    </message>
    <message>
        <source>&amp;Normal Speed</source>
        <translation>&amp;Normale Geschwindigkeit</translation>
    </message>
    <message>
        <source>&amp;Fast</source>
        <translation>&amp;Schnell</translation>
    </message>
    <message>
        <source>&amp;Voice</source>
        <translation>&amp;Stimme</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReaderDesktop</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>&amp;Zuletzt geöffnet</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Reopen Publications &amp;Where They Were Left</source>
        <translation>Publikationen dort &amp;wieder öffnen, wo sie verlassen wurden</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Ver&amp;kleinern</translation>
    </message>
    <message>
        <source>&amp;Normal Size</source>
        <translation>&amp;Normale Größe</translation>
    </message>
    <message>
        <source>&amp;Dark Pages</source>
        <translation>&amp;Dunkle Seiten</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Die Projektdatei %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The reader could not be started for %1.</source>
        <translation>Der Reader konnte für %1 nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>Records %1-%2 of %3</source>
        <translation>Datensätze %1–%2 von %3</translation>
    </message>
    <message>
        <source>%1 — %2 of %3</source>
        <translation>%1 — %2 von %3</translation>
    </message>
    <message>
        <source>&amp;Export Learner&apos;s Record...</source>
        <translation>Lernerakte e&amp;xportieren...</translation>
    </message>
    <message>
        <source>&amp;Import Learner&apos;s Record...</source>
        <translation>Lernerakte &amp;importieren...</translation>
    </message>
    <message>
        <source>Export Learner&apos;s Record</source>
        <translation>Lernerakte exportieren</translation>
    </message>
    <message>
        <source>Learner&apos;s records (*.json)</source>
        <translation>Lernerakten (*.json)</translation>
    </message>
    <message>
        <source>The learner&apos;s record is in %1</source>
        <translation>Die Lernerakte liegt in %1</translation>
    </message>
    <message>
        <source>Import Learner&apos;s Record</source>
        <translation>Lernerakte importieren</translation>
    </message>
    <message>
        <source>Search results: %1 on %2</source>
        <translation>Suchergebnisse: %1 auf %2</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 Treffer</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 Seite</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 Seiten</translation>
    </message>
</context>
<context>
    <name>folia::ui::WindowAnnotations</name>
    <message>
        <source>Highlight mode: select words to highlight them (Esc leaves the mode)</source>
        <translation>Hervorhebungsmodus: Wörter auswählen, um sie hervorzuheben (Esc beendet den Modus)</translation>
    </message>
    <message>
        <source>Note mode: click a paragraph to add a note (Esc leaves the mode)</source>
        <translation>Notizmodus: auf einen Absatz klicken, um eine Notiz hinzuzufügen (Esc beendet den Modus)</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmAbout</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>A reader for offline electronic publications.</source>
        <translation>Ein Reader für elektronische Offline-Publikationen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmBookmarks</name>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Umbenennen...</translation>
    </message>
    <message>
        <source>&amp;Group...</source>
        <translation>&amp;Gruppe...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Neuer Name:</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Put the bookmark in the group (type a new name for a new group):</source>
        <translation>Lesezeichen in die Gruppe legen (für eine neue Gruppe einen neuen Namen eingeben):</translation>
    </message>
    <message>
        <source>Delete the selected group? Its bookmarks stay, in no group.</source>
        <translation>Die ausgewählte Gruppe löschen? Ihre Lesezeichen bleiben erhalten, ohne Gruppe.</translation>
    </message>
    <message>
        <source>Delete the selected bookmark?</source>
        <translation>Das ausgewählte Lesezeichen löschen?</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmClient</name>
    <message>
        <source>Layouts</source>
        <translation>Layouts</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>The sections of the publication; Enter shows the section chosen</source>
        <translation>Die Abschnitte der Publikation; Eingabe zeigt den gewählten Abschnitt</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Nächste Seite</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Vorherige Seite</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Find in Page</source>
        <translation>In der Seite suchen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Contents to level %1</source>
        <translation>Inhalt bis Ebene %1</translation>
    </message>
    <message>
        <source>Opens the contents tree to this depth</source>
        <translation>Öffnet den Inhaltsbaum bis zu dieser Tiefe</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Back by the scroll set</source>
        <translation>Einen Bildlaufschritt zurück</translation>
    </message>
    <message>
        <source>On by the scroll set</source>
        <translation>Einen Bildlaufschritt weiter</translation>
    </message>
    <message>
        <source>Choose how the arrows jump: by page, section or search result</source>
        <translation>Wählen, wie die Pfeile springen: nach Seite, Abschnitt oder Suchergebnis</translation>
    </message>
    <message>
        <source>Scroll set</source>
        <translation>Bildlaufschritt</translation>
    </message>
    <message>
        <source>Place in the page</source>
        <translation>Position in der Seite</translation>
    </message>
    <message>
        <source>This publication has no spine to search.</source>
        <translation>Diese Publikation hat kein Inhaltsverzeichnis zum Durchsuchen.</translation>
    </message>
    <message>
        <source>The search index cannot be used: %1</source>
        <translation>Der Suchindex kann nicht verwendet werden: %1</translation>
    </message>
    <message>
        <source>Loading search index (%1%)</source>
        <translation>Suchindex wird geladen (%1 %)</translation>
    </message>
    <message>
        <source>The reader could not be started again; the toolbar changes when it is next started.</source>
        <translation>Der Reader konnte nicht neu gestartet werden; die Werkzeugleiste ändert sich beim nächsten Start.</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmManageNotes</name>
    <message>
        <source>Manage Notes</source>
        <translation>Notizen verwalten</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notizen</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>&amp;Open page</source>
        <translation>Seite ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Notes that lost their place</source>
        <translation>Notizen, die ihren Platz verloren haben</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Old page</source>
        <translation>Alte Seite</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Wörter</translation>
    </message>
    <message>
        <source>&amp;Attach here</source>
        <translation>Hier &amp;anheften</translation>
    </message>
    <message>
        <source>Select the words in the page, then place the chosen annotation there</source>
        <translation>Wählen Sie die Wörter in der Seite aus und setzen Sie die gewählte Anmerkung dorthin</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Markierung</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>Select the words in the page where it belongs, then choose Attach here. When it still stays, select a few more words: those selected cannot be told from others of the page.</source>
        <translation>Wählen Sie die Wörter in der Seite aus, zu denen sie gehört, und wählen Sie dann Hier anheften. Bleibt sie dennoch, wählen Sie einige Wörter mehr aus: die gewählten sind von anderen der Seite nicht zu unterscheiden.</translation>
    </message>
    <message>
        <source>Delete the selected note?</source>
        <translation>Die ausgewählte Notiz löschen?</translation>
    </message>
    <message>
        <source>O&amp;pen page</source>
        <translation>Seite ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Remove highlight</source>
        <translation>Hervorhebung &amp;entfernen</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Hervorhebungen</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmNoteView</name>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Note Made On %1</source>
        <translation>Notiz vom %1</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Neue Notiz</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmResultList</name>
    <message>
        <source>Search results</source>
        <translation>Suchergebnisse</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmScrollSet</name>
    <message>
        <source>Jump by page</source>
        <translation>Seitenweise springen</translation>
    </message>
    <message>
        <source>Jump by section</source>
        <translation>Abschnittsweise springen</translation>
    </message>
    <message>
        <source>Jump by search result</source>
        <translation>Nach Suchergebnis springen</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmStandardSearch</name>
    <message>
        <source>Search...</source>
        <translation>Suchen...</translation>
    </message>
    <message>
        <source>Search for</source>
        <translation>Suchen nach</translation>
    </message>
    <message>
        <source>Words of the publication</source>
        <translation>Wörter der Publikation</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Search as phrase</source>
        <translation>Als Wortgruppe suchen</translation>
    </message>
    <message>
        <source>Search in previous results</source>
        <translation>In den bisherigen Ergebnissen suchen</translation>
    </message>
    <message>
        <source>Match whole word only</source>
        <translation>Nur ganze Wörter</translation>
    </message>
    <message>
        <source>Match start of word</source>
        <translation>Wortanfang</translation>
    </message>
    <message>
        <source>Match anywhere in word</source>
        <translation>Beliebige Stelle im Wort</translation>
    </message>
    <message>
        <source>Any Words</source>
        <translation>Eines der Wörter</translation>
    </message>
    <message>
        <source>All Words</source>
        <translation>Alle Wörter</translation>
    </message>
    <message>
        <source>Exact Phrase</source>
        <translation>Genaue Wortgruppe</translation>
    </message>
    <message>
        <source>Matching Options:</source>
        <translation>Suchoptionen:</translation>
    </message>
    <message>
        <source>Other Options:</source>
        <translation>Weitere Optionen:</translation>
    </message>
    <message>
        <source>Word List:</source>
        <translation>Wortliste:</translation>
    </message>
    <message>
        <source>Search Criteria:</source>
        <translation>Suchkriterien:</translation>
    </message>
    <message>
        <source>Loading Spine Index...</source>
        <translation>Index wird geladen...</translation>
    </message>
    <message>
        <source>Setting Up Search Criteria...</source>
        <translation>Suchkriterien werden vorbereitet...</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>Relevanz</translation>
    </message>
    <message>
        <source>Reading order</source>
        <translation>Lesereihenfolge</translation>
    </message>
    <message>
        <source>Sort:</source>
        <translation>Sortieren:</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmWait</name>
    <message>
        <source>Please Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
</context>
<context>
    <name>folia::ui::tsCommandBars</name>
    <message>
        <source>More toolbar buttons</source>
        <translation>Weitere Schaltflächen der Werkzeugleiste</translation>
    </message>
</context>
</TS>
