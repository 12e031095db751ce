<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>LearnerRecord</name>
    <message>
        <source>There are no annotations to export.</source>
        <translation>No hay anotaciones que exportar.</translation>
    </message>
    <message>
        <source>annotations merged</source>
        <translation>anotaciones combinadas</translation>
    </message>
    <message>
        <source>no new annotations</source>
        <translation>ninguna anotación nueva</translation>
    </message>
    <message>
        <source>answers taken: %1</source>
        <translation>respuestas incorporadas: %1</translation>
    </message>
    <message>
        <source>answers changed here and kept: %1</source>
        <translation>respuestas cambiadas aquí y conservadas: %1</translation>
    </message>
    <message>
        <source>the reading position</source>
        <translation>la posición de lectura</translation>
    </message>
    <message>
        <source>Taken in from %1: %2</source>
        <translation>Incorporado desde %1: %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>E&amp;xport...</source>
        <translation>E&amp;xportar...</translation>
    </message>
    <message>
        <source>Write every note, highlight and bookmark to a file</source>
        <translation>Guardar todas las notas, resaltados y marcadores en un archivo</translation>
    </message>
    <message>
        <source>Write every bookmark, note and highlight to a file</source>
        <translation>Guardar todos los marcadores, notas y resaltados en un archivo</translation>
    </message>
    <message>
        <source>Web page (*.html)</source>
        <translation>Página web (*.html)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>Export Annotations</source>
        <translation>Exportar las anotaciones</translation>
    </message>
    <message>
        <source>The annotations could not be written to %1: %2</source>
        <translation>No se pudieron guardar las anotaciones en %1: %2</translation>
    </message>
    <message>
        <source>Open Publication</source>
        <translation>Abrir una publicación</translation>
    </message>
    <message>
        <source>Publications (*.ezp *.EZP)</source>
        <translation>Publicaciones (*.ezp *.EZP)</translation>
    </message>
</context>
<context>
    <name>folia::ui::ClientStart</name>
    <message>
        <source>The folder %1 holds no publication project file (.ezp).</source>
        <translation>La carpeta %1 no contiene ningún archivo de proyecto de publicación (.ezp).</translation>
    </message>
    <message>
        <source>The folder %1 holds several publications. Choose one:</source>
        <translation>La carpeta %1 contiene varias publicaciones. Elija una:</translation>
    </message>
</context>
<context>
    <name>folia::ui::FindBar</name>
    <message>
        <source>Find in page</source>
        <translation>Buscar en la página</translation>
    </message>
    <message>
        <source>Previous match (Shift+Enter)</source>
        <translation>Coincidencia anterior (Mayús+Intro)</translation>
    </message>
    <message>
        <source>Next match (Enter)</source>
        <translation>Coincidencia siguiente (Intro)</translation>
    </message>
    <message>
        <source>Close (Esc)</source>
        <translation>Cerrar (Esc)</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Cerrar la barra de búsqueda</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Sin coincidencias</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 de %2</translation>
    </message>
</context>
<context>
    <name>folia::ui::HighContrastPages</name>
    <message>
        <source>&amp;High Contrast Pages</source>
        <translation>Páginas de &amp;alto contraste</translation>
    </message>
</context>
<context>
    <name>folia::ui::KeyboardShortcutsDialog</name>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Atajos de teclado</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>Atajos de teclado</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Orden</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Teclas</translation>
    </message>
</context>
<context>
    <name>folia::ui::OutsideOpening</name>
    <message>
        <source>Open %1 outside the reader?</source>
        <translation>¿Abrir %1 fuera del lector?</translation>
    </message>
    <message>
        <source>%1 is not opened, as it is not an audio or video file.</source>
        <translation>%1 no se abre porque no es un archivo de audio o vídeo.</translation>
    </message>
</context>
<context>
    <name>folia::ui::PaneFocusCycle</name>
    <message>
        <source>Next Pane</source>
        <translation>Panel siguiente</translation>
    </message>
    <message>
        <source>Previous Pane</source>
        <translation>Panel anterior</translation>
    </message>
</context>
<context>
    <name>folia::ui::PublicationChooser</name>
    <message>
        <source>Open Publication</source>
        <translation>Abrir una publicación</translation>
    </message>
    <message>
        <source>No publication was opened yet.</source>
        <translation>Todavía no se ha abierto ninguna publicación.</translation>
    </message>
    <message>
        <source>Recent publications:</source>
        <translation>Publicaciones recientes:</translation>
    </message>
    <message>
        <source>Recent publications</source>
        <translation>Publicaciones recientes</translation>
    </message>
    <message>
        <source>&amp;Open File...</source>
        <translation>&amp;Abrir archivo...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
</context>
<context>
    <name>folia::ui::QuickSearchBar</name>
    <message>
        <source>Search the full text: type words and press Enter</source>
        <translation>Buscar en el texto completo: escriba palabras y pulse Intro</translation>
    </message>
    <message>
        <source>Quick search</source>
        <translation>Búsqueda rápida</translation>
    </message>
    <message>
        <source>Recent ▾</source>
        <translation>Recientes ▾</translation>
    </message>
    <message>
        <source>Recent searches</source>
        <translation>Búsquedas recientes</translation>
    </message>
    <message>
        <source>Results ▾</source>
        <translation>Resultados ▾</translation>
    </message>
    <message>
        <source>Pages found by the last search</source>
        <translation>Páginas encontradas en la última búsqueda</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReadAloud</name>
    <message>
        <source>Read &amp;Aloud</source>
        <translation>Leer en &amp;voz alta</translation>
    </message>
    <message>
        <source>&amp;Read</source>
        <translation>&amp;Leer</translation>
    </message>
    <message>
        <source>&amp;Stop Reading</source>
        <translation>&amp;Detener la lectura</translation>
    </message>
    <message>
        <source>S&amp;low</source>
        <translation>&amp;Lenta</translation>
    </message>
    <message>
        <source>&amp;Normal Speed</source>
        <translation>Velocidad &amp;normal</translation>
    </message>
    <message>
        <source>&amp;Fast</source>
        <translation>&amp;Rápida</translation>
    </message>
    <message>
        <source>&amp;Voice</source>
        <translation>V&amp;oz</translation>
    </message>
</context>
<context>
    <name>folia::ui::ReaderDesktop</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Archivo</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Abrir &amp;reciente</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ver</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>A&amp;yuda</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Abrir...</translation>
    </message>
    <message>
        <source>Reopen Publications &amp;Where They Were Left</source>
        <translation>Reabrir las publicaciones &amp;donde se dejaron</translation>
    </message>
    <message>
        <source>Zoom &amp;In</source>
        <translation>&amp;Ampliar</translation>
    </message>
    <message>
        <source>Zoom &amp;Out</source>
        <translation>&amp;Reducir</translation>
    </message>
    <message>
        <source>&amp;Normal Size</source>
        <translation>Tamaño &amp;normal</translation>
    </message>
    <message>
        <source>&amp;Dark Pages</source>
        <translation>Páginas &amp;oscuras</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>Atajos de &amp;teclado</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(ninguna)</translation>
    </message>
    <message>
        <source>The project file %1 does not exist.</source>
        <translation>El archivo de proyecto %1 no existe.</translation>
    </message>
    <message>
        <source>The reader could not be started for %1.</source>
        <translation>No se pudo iniciar el lector para %1.</translation>
    </message>
    <message>
        <source>Zoom %1%</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>Records %1-%2 of %3</source>
        <translation>Registros %1-%2 de %3</translation>
    </message>
    <message>
        <source>%1 — %2 of %3</source>
        <translation>%1 — %2 de %3</translation>
    </message>
    <message>
        <source>&amp;Export Learner&apos;s Record...</source>
        <translation>E&amp;xportar el expediente del alumno...</translation>
    </message>
    <message>
        <source>&amp;Import Learner&apos;s Record...</source>
        <translation>&amp;Importar un expediente de alumno...</translation>
    </message>
    <message>
        <source>Export Learner&apos;s Record</source>
        <translation>Exportar el expediente del alumno</translation>
    </message>
    <message>
        <source>Learner&apos;s records (*.json)</source>
        <translation>Expedientes de alumno (*.json)</translation>
    </message>
    <message>
        <source>The learner&apos;s record is in %1</source>
        <translation>El expediente del alumno está en %1</translation>
    </message>
    <message>
        <source>Import Learner&apos;s Record</source>
        <translation>Importar un expediente de alumno</translation>
    </message>
    <message>
        <source>Search results: %1 on %2</source>
        <translation>Resultados de la búsqueda: %1 en %2</translation>
    </message>
    <message>
        <source>1 match</source>
        <translation>1 coincidencia</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 coincidencias</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 página</translation>
    </message>
    <message>
        <source>%1 pages</source>
        <translation>%1 páginas</translation>
    </message>
</context>
<context>
    <name>folia::ui::WindowAnnotations</name>
    <message>
        <source>Highlight mode: select words to highlight them (Esc leaves the mode)</source>
        <translation>Modo resaltado: seleccione palabras para resaltarlas (Esc sale del modo)</translation>
    </message>
    <message>
        <source>Note mode: click a paragraph to add a note (Esc leaves the mode)</source>
        <translation>Modo nota: haga clic en un párrafo para añadir una nota (Esc sale del modo)</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmAbout</name>
    <message>
        <source>About %1</source>
        <translation>Acerca de %1</translation>
    </message>
    <message>
        <source>A reader for offline electronic publications.</source>
        <translation>Un lector de publicaciones electrónicas sin conexión.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmBookmarks</name>
    <message>
        <source>Bookmarks</source>
        <translation>Marcadores</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Marcador</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Abrir</translation>
    </message>
    <message>
        <source>&amp;Rename...</source>
        <translation>&amp;Renombrar...</translation>
    </message>
    <message>
        <source>&amp;Group...</source>
        <translation>&amp;Grupo...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Eliminar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renombrar</translation>
    </message>
    <message>
        <source>New name:</source>
        <translation>Nuevo nombre:</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Grupo</translation>
    </message>
    <message>
        <source>Put the bookmark in the group (type a new name for a new group):</source>
        <translation>Poner el marcador en el grupo (escriba un nombre nuevo para un grupo nuevo):</translation>
    </message>
    <message>
        <source>Delete the selected group? Its bookmarks stay, in no group.</source>
        <translation>¿Eliminar el grupo seleccionado? Sus marcadores se conservan, sin grupo.</translation>
    </message>
    <message>
        <source>Delete the selected bookmark?</source>
        <translation>¿Eliminar el marcador seleccionado?</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmClient</name>
    <message>
        <source>Layouts</source>
        <translation>Diseños</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Barra de herramientas</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contenido</translation>
    </message>
    <message>
        <source>The sections of the publication; Enter shows the section chosen</source>
        <translation>Las secciones de la publicación; Intro muestra la sección elegida</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Adelante</translation>
    </message>
    <message>
        <source>Next Page</source>
        <translation>Página siguiente</translation>
    </message>
    <message>
        <source>Previous Page</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Imprimir</translation>
    </message>
    <message>
        <source>Find in Page</source>
        <translation>Buscar en la página</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Contents to level %1</source>
        <translation>Contenido hasta el nivel %1</translation>
    </message>
    <message>
        <source>Opens the contents tree to this depth</source>
        <translation>Despliega el árbol de contenido hasta esta profundidad</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Back by the scroll set</source>
        <translation>Retroceder un paso de desplazamiento</translation>
    </message>
    <message>
        <source>On by the scroll set</source>
        <translation>Avanzar un paso de desplazamiento</translation>
    </message>
    <message>
        <source>Choose how the arrows jump: by page, section or search result</source>
        <translation>Elegir cómo saltan las flechas: por página, sección o resultado de búsqueda</translation>
    </message>
    <message>
        <source>Scroll set</source>
        <translation>Paso de desplazamiento</translation>
    </message>
    <message>
        <source>Place in the page</source>
        <translation>Posición en la página</translation>
    </message>
    <message>
        <source>This publication has no spine to search.</source>
        <translation>Esta publicación no tiene un índice de contenido en el que buscar.</translation>
    </message>
    <message>
        <source>The search index cannot be used: %1</source>
        <translation>No se puede usar el índice de búsqueda: %1</translation>
    </message>
    <message>
        <source>Loading search index (%1%)</source>
        <translation>Cargando el índice de búsqueda (%1 %)</translation>
    </message>
    <message>
        <source>The reader could not be started again; the toolbar changes when it is next started.</source>
        <translation>No se pudo reiniciar el lector; la barra de herramientas cambiará la próxima vez que se inicie.</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmManageNotes</name>
    <message>
        <source>Manage Notes</source>
        <translation>Administrar las notas</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notas</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Página</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Fecha</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>&amp;Open page</source>
        <translation>&amp;Abrir la página</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Editar</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Eliminar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Cerrar</translation>
    </message>
    <message>
        <source>Notes that lost their place</source>
        <translation>Notas que perdieron su lugar</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Old page</source>
        <translation>Página anterior</translation>
    </message>
    <message>
        <source>Words</source>
        <translation>Palabras</translation>
    </message>
    <message>
        <source>&amp;Attach here</source>
        <translation>&amp;Anclar aquí</translation>
    </message>
    <message>
        <source>Select the words in the page, then place the chosen annotation there</source>
        <translation>Seleccione las palabras en la página y coloque allí la anotación elegida</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Resaltado</translation>
    </message>
    <message>
        <source>Bookmark</source>
        <translation>Marcador</translation>
    </message>
    <message>
        <source>Select the words in the page where it belongs, then choose Attach here. When it still stays, select a few more words: those selected cannot be told from others of the page.</source>
        <translation>Seleccione las palabras de la página a las que pertenece y elija Anclar aquí. Si sigue sin moverse, seleccione unas palabras más: las seleccionadas no se distinguen de otras de la página.</translation>
    </message>
    <message>
        <source>Delete the selected note?</source>
        <translation>¿Eliminar la nota seleccionada?</translation>
    </message>
    <message>
        <source>O&amp;pen page</source>
        <translation>A&amp;brir página</translation>
    </message>
    <message>
        <source>&amp;Remove highlight</source>
        <translation>&amp;Quitar resaltado</translation>
    </message>
    <message>
        <source>Highlights</source>
        <translation>Resaltados</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmNoteView</name>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>Note Made On %1</source>
        <translation>Nota del %1</translation>
    </message>
    <message>
        <source>New Note</source>
        <translation>Nota nueva</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmResultList</name>
    <message>
        <source>Search results</source>
        <translation>Resultados de la búsqueda</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmScrollSet</name>
    <message>
        <source>Jump by page</source>
        <translation>Saltar por página</translation>
    </message>
    <message>
        <source>Jump by section</source>
        <translation>Saltar por sección</translation>
    </message>
    <message>
        <source>Jump by search result</source>
        <translation>Saltar por resultado de búsqueda</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmStandardSearch</name>
    <message>
        <source>Search...</source>
        <translation>Buscar...</translation>
    </message>
    <message>
        <source>Search for</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>Words of the publication</source>
        <translation>Palabras de la publicación</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Buscar</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancelar</translation>
    </message>
    <message>
        <source>Search as phrase</source>
        <translation>Buscar como frase</translation>
    </message>
    <message>
        <source>Search in previous results</source>
        <translation>Buscar en los resultados anteriores</translation>
    </message>
    <message>
        <source>Match whole word only</source>
        <translation>Solo palabras completas</translation>
    </message>
    <message>
        <source>Match start of word</source>
        <translation>Comienzo de palabra</translation>
    </message>
    <message>
        <source>Match anywhere in word</source>
        <translation>En cualquier parte de la palabra</translation>
    </message>
    <message>
        <source>Any Words</source>
        <translation>Cualquiera de las palabras</translation>
    </message>
    <message>
        <source>All Words</source>
        <translation>Todas las palabras</translation>
    </message>
    <message>
        <source>Exact Phrase</source>
        <translation>Frase exacta</translation>
    </message>
    <message>
        <source>Matching Options:</source>
        <translation>Opciones de coincidencia:</translation>
    </message>
    <message>
        <source>Other Options:</source>
        <translation>Otras opciones:</translation>
    </message>
    <message>
        <source>Word List:</source>
        <translation>Lista de palabras:</translation>
    </message>
    <message>
        <source>Search Criteria:</source>
        <translation>Criterios de búsqueda:</translation>
    </message>
    <message>
        <source>Loading Spine Index...</source>
        <translation>Cargando el índice...</translation>
    </message>
    <message>
        <source>Setting Up Search Criteria...</source>
        <translation>Preparando los criterios de búsqueda...</translation>
    </message>
    <message>
        <source>Relevance</source>
        <translation>Relevancia</translation>
    </message>
    <message>
        <source>Reading order</source>
        <translation>Orden de lectura</translation>
    </message>
    <message>
        <source>Sort:</source>
        <translation>Ordenar:</translation>
    </message>
</context>
<context>
    <name>folia::ui::frmWait</name>
    <message>
        <source>Please Wait...</source>
        <translation>Espere, por favor...</translation>
    </message>
</context>
<context>
    <name>folia::ui::tsCommandBars</name>
    <message>
        <source>More toolbar buttons</source>
        <translation>Más botones de la barra de herramientas</translation>
    </message>
</context>
</TS>
