<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>LearnerRecord</name>
    <message>
        <source>There are no annotations to export.</source>
        <translation>Il n&apos;y a aucune annotation à exporter.</translation>
    </message>
    <message>
        <source>annotations merged</source>
        <translation>annotations fusionnées</translation>
    </message>
    <message>
        <source>no new annotations</source>
        <translation>aucune nouvelle annotation</translation>
    </message>
    <message>
        <source>answers taken: %1</source>
        <translation>réponses reprises : %1</translation>
    </message>
    <message>
        <source>answers changed here and kept: %1</source>
        <translation>réponses modifiées ici et conservées : %1</translation>
    </message>
    <message>
        <source>the reading position</source>
        <translation>la position de lecture</translation>
    </message>
    <message>
        <source>Taken in from %1: %2</source>
        <translation>Repris de %1 : %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xporter...</translation>
    </message>
    <message>
        <source>Write every note, highlight and bookmark to a file</source>
        <translation>Écrire toutes les notes, surlignages et signets dans un fichier</translation>
    </message>
    <message>
        <source>Write every bookmark, note and highlight to a file</source>
        <translation>Écrire tous les signets, notes et surlignages dans un fichier</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Page web (*.html)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>Export Annotations</source>
        <translation>Exporter les annotations</translation>
    </message>
    <message>
        <source>The annotations could not be written to %1: %2</source>
        <translation>Les annotations n&apos;ont pas pu être écrites dans %1 : %2</translation>
    </message>
    <message>
        <source>Open Publication</source>
        <translation>Ouvrir une publication</translation>
    </message>
    <message>
        <source>Publications (*.ezp *.EZP)</source>
        <translation>Publications (*.ezp *.EZP)</translation>
    </message>
</context>
<context>
    <name>folia::ui::ClientStart</name>
    <message>
        <source>The folder %1 holds no publication project file (.ezp).</source>
        <translation>Le dossier %1 ne contient aucun fichier de projet de publication (.ezp).</translation>
    </message>
    <message>
        <source>The folder %1 holds several publications. Choose one:</source>
        <translation>Le dossier %1 contient plusieurs publications. Choisissez-en une :</translation>
    </message>
</context>
<context>
    <name>folia::ui::FindBar</name>
    <message>
        <source>Find in page</source>
        <translation>Rechercher dans la page</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Occurrence précédente (Maj+Entrée)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Occurrence suivante (Entrée)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Fermer (Échap)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Fermer la barre de recherche</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Aucune occurrence</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
</context>
<context>
    <name>folia::ui::HighContrastPages</name>
    <message>
        <source>&amp;High Contrast Pages</source>
        <translation>Pages à &amp;contraste élevé</translation>
    </message>
</context>
<context>
    <name>folia::ui::KeyboardShortcutsDialog</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Raccourcis clavier</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Touches</translation>
    </message>
</context>
<context>
    <name>folia::ui::OutsideOpening</name>
    <message>
        <source>Open %1 outside the reader?</source>
        <translation>Ouvrir %1 en dehors du lecteur ?</translation>
    </message>
    <message>
        <source>%1 is not opened, as it is not an audio or video file.</source>
        <translation>%1 n&apos;est pas ouvert, car ce n&apos;est pas un fichier audio ou vidéo.</translation>
    </message>
</context>
<context>
    <name>folia::ui::PaneFocusCycle</name>
    <message>
        <source>Next Pane</source>
        <translation>Volet suivant</translation>
    </message>
    <message>
        <source>Previous Pane</source>
        <translation>Volet précédent</translation>
    </message>
</context>
<context>
    <name>folia::ui::PublicationChooser</name>
    <message>
        <source>Open Publication</source>
        <translation>Ouvrir une publication</translation>
    </message>
    <message>
        <source>No publication was opened yet.</source>
        <translation>Aucune publication n&apos;a encore été ouverte.</translation>
    </message>
    <message>
        <source>Recent publications:</source>
        <translation>Publications récentes :</translation>
    </message>
    <message>
        <source>Recent publications</source>
        <translation>Publications récentes</translation>
    </message>
    <message>
        <source>&amp;Open File...</source>
        <translation>&amp;Ouvrir un fichier...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Ouvrir</translation>
    </message>
</context>
<context>
    <name>folia::ui::QuickSearchBar</name>
    <message>
        <source>Search the full text: type words and press Enter</source>
        <translation>Rechercher dans le texte intégral : tapez des mots et appuyez sur Entrée</translation>
    </message>
    <message>
        <source>Quick search</source>
        <translation>Recherche rapide</translation>
    </message>
    <message>
        <source>Recent ▾</source>
        <translation>Récentes ▾</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Recherches récentes</translation>
    </message>
    <message>
        <source>Results ▾</source>
        <translation>Résultats ▾</translation>
    </message>
    <message>
        <source>Pages found by the last search</source>
        <translation>Pages trouvées par la dernière recherche</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReadAloud</name>
    <message>
        <source>Read &amp;Aloud</source>
        <translation>Lecture à &amp;voix haute</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Lire</translation>
    </message>
    <message>
        <source>&amp;Stop Reading</source>
        <translation>&amp;Arrêter la lecture</translation>
    </message>
    <message>
        <source>S&amp;low</source>
        <translation>&amp;Lente</translation>
    </message>
    <message>
        <source>&amp;Normal Speed</source>
        <translation>Vitesse &amp;normale</translation>
    </message>
    <message>
        <source>&amp;Fast</source>
        <translation>&amp;Rapide</translation>
    </message>
    <message>
        <source>&amp;Voice</source>
        <translation>V&amp;oix</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReaderDesktop</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Fichier</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Ouvrir un fichier &amp;récent</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Affichage</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Ouvrir...</translation>
    </message>
    <message>
        <source>Reopen Publications &amp;Where They Were Left</source>
        <translation>Rouvrir les publications là &amp;où elles ont été quittées</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>Zoom &amp;avant</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>Zoom a&amp;rrière</translation>
    </message>
    <message>
        <source>&amp;Normal Size</source>
        <translation>Taille &amp;normale</translation>
    </message>
    <message>
        <source>&amp;Dark Pages</source>
        <translation>Pages &amp;sombres</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Raccourcis clavier</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(aucune)</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>Le fichier de projet %1 n&apos;existe pas.</translation>
    </message>
    <message>
        <source>The reader could not be started for %1.</source>
        <translation>Le lecteur n&apos;a pas pu être lancé pour %1.</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>Records %1-%2 of %3</source>
        <translation>Fiches %1 à %2 sur %3</translation>
    </message>
    <message>
        <source>%1 — %2 of %3</source>
        <translation>%1 — %2 sur %3</translation>
    </message>
    <message>
        <source>&amp;Export Learner&apos;s Record...</source>
        <translation>E&amp;xporter le dossier de l&apos;apprenant...</translation>
    </message>
    <message>
        <source>&amp;Import Learner&apos;s Record...</source>
        <translation>&amp;Importer un dossier d&apos;apprenant...</translation>
    </message>
    <message>
        <source>Export Learner&apos;s Record</source>
        <translation>Exporter le dossier de l&apos;apprenant</translation>
    </message>
    <message>
        <source>Learner&apos;s records (*.json)</source>
        <translation>Dossiers d&apos;apprenant (*.json)</translation>
    </message>
    <message>
        <source>The learner&apos;s record is in %1</source>
        <translation>Le dossier de l&apos;apprenant est dans %1</translation>
    </message>
    <message>
        <source>Import Learner&apos;s Record</source>
        <translation>Importer un dossier d&apos;apprenant</translation>
    </message>
    <message>
        <source>Search results: %1 on %2</source>
        <translation>Résultats de la recherche : %1 sur %2</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 occurrence</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 occurrences</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 page</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 pages</translation>
    </message>
</context>
<context>
    <name>folia::ui::WindowAnnotations</name>
    <message>
        <source>Highlight mode: select words to highlight them (Esc leaves the mode)</source>
        <translation>Mode surlignage : sélectionnez des mots pour les surligner (Échap quitte ce mode)</translation>
    </message>
    <message>
        <source>Note mode: click a paragraph to add a note (Esc leaves the mode)</source>
        <translation>Mode note : cliquez sur un paragraphe pour y ajouter une note (Échap quitte ce mode)</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmAbout</name>
    <message>
        <source>About %1</source>
        <translation>À propos de %1</translation>
    </message>
    <message>
        <source>A reader for offline electronic publications.</source>
        <translation>Un lecteur de publications électroniques hors ligne.</translation>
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
        <translation>Signets</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Signet</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Ouvrir</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Renommer...</translation>
    </message>
    <message>
        <source>&amp;Group...</source>
        <translation>&amp;Groupe...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Nouveau nom :</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Groupe</translation>
    </message>
    <message>
        <source>Put the bookmark in the group (type a new name for a new group):</source>
        <translation>Placer le signet dans le groupe (tapez un nouveau nom pour un nouveau groupe) :</translation>
    </message>
    <message>
        <source>Delete the selected group? Its bookmarks stay, in no group.</source>
        <translation>Supprimer le groupe sélectionné ? Ses signets restent, hors de tout groupe.</translation>
    </message>
    <message>
        <source>Delete the selected bookmark?</source>
        <translation>Supprimer le signet sélectionné ?</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmClient</name>
    <message>
        <source>Layouts</source>
        <translation>Dispositions</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barre d&apos;outils</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Sommaire</translation>
    </message>
    <message>
        <source>The sections of the publication; Enter shows the section chosen</source>
        <translation>Les sections de la publication ; Entrée affiche la section choisie</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Précédent</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Suivant</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Page suivante</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Page précédente</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimer</translation>
    </message>
    <message>
        <source>Find in Page</source>
        <translation>Rechercher dans la page</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Contents to level %1</source>
        <translation>Sommaire jusqu&apos;au niveau %1</translation>
    </message>
    <message>
        <source>Opens the contents tree to this depth</source>
        <translation>Déplie l&apos;arborescence du sommaire jusqu&apos;à cette profondeur</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Back by the scroll set</source>
        <translation>Reculer d&apos;un pas de défilement</translation>
    </message>
    <message>
        <source>On by the scroll set</source>
        <translation>Avancer d&apos;un pas de défilement</translation>
    </message>
    <message>
        <source>Choose how the arrows jump: by page, section or search result</source>
        <translation>Choisir le pas des flèches : par page, par section ou par résultat de recherche</translation>
    </message>
    <message>
        <source>Scroll set</source>
        <translation>Pas de défilement</translation>
    </message>
    <message>
        <source>Place in the page</source>
        <translation>Position dans la page</translation>
    </message>
    <message>
        <source>This publication has no spine to search.</source>
        <translation>Cette publication n&apos;a pas de table des matières où chercher.</translation>
    </message>
    <message>
        <source>The search index cannot be used: %1</source>
        <translation>L&apos;index de recherche est inutilisable : %1</translation>
    </message>
    <message>
        <source>Loading search index (%1%)</source>
        <translation>Chargement de l&apos;index de recherche (%1 %)</translation>
    </message>
    <message>
        <source>The reader could not be started again; the toolbar changes when it is next started.</source>
        <translation>Le lecteur n&apos;a pas pu être relancé ; la barre d&apos;outils changera au prochain lancement.</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmManageNotes</name>
    <message>
        <source>Manage Notes</source>
        <translation>Gérer les notes</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>&amp;Open page</source>
        <translation>&amp;Ouvrir la page</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Supprimer</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Notes that lost their place</source>
        <translation>Notes qui ont perdu leur place</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Old page</source>
        <translation>Ancienne page</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Mots</translation>
    </message>
    <message>
        <source>&amp;Attach here</source>
        <translation>&amp;Rattacher ici</translation>
    </message>
    <message>
        <source>Select the words in the page, then place the chosen annotation there</source>
        <translation>Sélectionnez les mots dans la page, puis placez-y l&apos;annotation choisie</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Surlignage</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Signet</translation>
    </message>
    <message>
        <source>Select the words in the page where it belongs, then choose Attach here. When it still stays, select a few more words: those selected cannot be told from others of the page.</source>
        <translation>Sélectionnez les mots de la page auxquels elle appartient, puis choisissez Rattacher ici. Si elle reste encore, sélectionnez quelques mots de plus : ceux sélectionnés ne se distinguent pas d&apos;autres mots de la page.</translation>
    </message>
    <message>
        <source>Delete the selected note?</source>
        <translation>Supprimer la note sélectionnée ?</translation>
    </message>
    <message>
        <source>O&amp;pen page</source>
        <translation>Ou&amp;vrir la page</translation>
    </message>
    <message>
        <source>&amp;Remove highlight</source>
        <translation>&amp;Retirer le surlignage</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Surlignages</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmNoteView</name>
    <message>
        <source>Note</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Note Made On %1</source>
        <translation>Note du %1</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Nouvelle note</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmResultList</name>
    <message>
        <source>Search results</source>
        <translation>Résultats de la recherche</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmScrollSet</name>
    <message>
        <source>Jump by page</source>
        <translation>Sauter par page</translation>
    </message>
    <message>
        <source>Jump by section</source>
        <translation>Sauter par section</translation>
    </message>
    <message>
        <source>Jump by search result</source>
        <translation>Sauter par résultat de recherche</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmStandardSearch</name>
    <message>
        <source>Search...</source>
        <translation>Rechercher...</translation>
    </message>
    <message>
        <source>Search for</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Words of the publication</source>
        <translation>Mots de la publication</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Annuler</translation>
    </message>
    <message>
        <source>Search as phrase</source>
        <translation>Rechercher comme expression</translation>
    </message>
    <message>
        <source>Search in previous results</source>
        <translation>Rechercher dans les résultats précédents</translation>
    </message>
    <message>
        <source>Match whole word only</source>
        <translation>Mot entier uniquement</translation>
    </message>
    <message>
        <source>Match start of word</source>
        <translation>Début de mot</translation>
    </message>
    <message>
        <source>Match anywhere in word</source>
        <translation>N&apos;importe où dans le mot</translation>
    </message>
    <message>
        <source>Any Words</source>
        <translation>N&apos;importe lequel des mots</translation>
    </message>
    <message>
        <source>All Words</source>
        <translation>Tous les mots</translation>
    </message>
    <message>
        <source>Exact Phrase</source>
        <translation>Expression exacte</translation>
    </message>
    <message>
        <source>Matching Options:</source>
        <translation>Options de correspondance :</translation>
    </message>
    <message>
        <source>Other Options:</source>
        <translation>Autres options :</translation>
    </message>
    <message>
        <source>Word List:</source>
        <translation>Liste des mots :</translation>
    </message>
    <message>
        <source>Search Criteria:</source>
        <translation>Critères de recherche :</translation>
    </message>
    <message>
        <source>Loading Spine Index...</source>
        <translation>Chargement de l&apos;index...</translation>
    </message>
    <message>
        <source>Setting Up Search Criteria...</source>
        <translation>Préparation des critères de recherche...</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>Pertinence</translation>
    </message>
    <message>
        <source>Reading order</source>
        <translation>Ordre de lecture</translation>
    </message>
    <message>
        <source>Sort:</source>
        <translation>Trier :</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmWait</name>
    <message>
        <source>Please Wait...</source>
        <translation>Veuillez patienter...</translation>
    </message>
</context>
<context>
    <name>folia::ui::tsCommandBars</name>
    <message>
        <source>More toolbar buttons</source>
        <translation>Autres boutons de la barre d&apos;outils</translation>
    </message>
</context>
</TS>
