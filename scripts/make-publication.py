#!/usr/bin/env python3
"""Makes a publication of a folder of HTML pages, to read real content in the reader.

    scripts/make-publication.py SOURCE_FOLDER OUTPUT_FOLDER [--name NAME] [--start PAGE]

The folder is copied into OUTPUT_FOLDER/library unchanged; every .html/.htm page gets a page
definition (.ezc) beside it and a leaf in one spine (pages.ezs). The reading order follows the
links of the start page (contents.html or index.html, or --start), then the pages it does not
link, by path. Pages of a sub-folder sit in a branch named after the folder. The project file is
OUTPUT_FOLDER/publication.ezp. Example, with Debian's python3.11-doc:

    scripts/make-publication.py /usr/share/doc/python3.11/html /tmp/pydoc --name "Python 3.11"
"""

import argparse
import html
import os
import re
import shutil
import sys
from html.parser import HTMLParser
from xml.sax.saxutils import escape

PAGE_EXTENSIONS = (".html", ".htm")


class PageScan(HTMLParser):
    """The title and the link targets of a page, in document order."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.links = []
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        if tag == "title":
            self._in_title = True
        elif tag == "a":
            href = dict(attrs).get("href")
            if href:
                self.links.append(href)

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def scan(path):
    parser = PageScan()
    with open(path, encoding="utf-8", errors="replace") as f:
        parser.feed(f.read())
    title = re.sub(r"\s+", " ", parser.title).strip()
    return title, parser.links


def pages_of(library):
    pages = []
    for folder, dirs, files in os.walk(library):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "_")))
        for name in sorted(files):
            if name.lower().endswith(PAGE_EXTENSIONS):
                pages.append(os.path.relpath(os.path.join(folder, name), library))
    return pages


def reading_order(library, pages, start):
    known = set(pages)
    order, seen = [], set()
    if start in known:
        order.append(start)
        seen.add(start)
        _, links = scan(os.path.join(library, start))
        base = os.path.dirname(start)
        for href in links:
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", href):
                continue  # another scheme: not a page of the folder
            target = os.path.normpath(os.path.join(base, href.split("#")[0].split("?")[0]))
            if target in known and target not in seen:
                order.append(target)
                seen.add(target)
    order.extend(p for p in pages if p not in seen)
    return order


def ezc(page):
    # The page's folder is named from the library folder, with "\" as publications write it.
    folder = os.path.dirname(page).replace("/", "\\")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<ezHTMLStaticPage>\n  <initNode/>\n'
        f"  <AssociatedHTMLfileName>{escape(os.path.basename(page))}</AssociatedHTMLfileName>\n"
        f"  <AssociatedHTMLrelativePath>{escape(folder)}</AssociatedHTMLrelativePath>\n"
        "  <AssociatedHTMLoriginalSourceFilePath></AssociatedHTMLoriginalSourceFilePath>\n"
        "  <EZDBid></EZDBid>\n  <assocEncrypted>False</assocEncrypted>\n"
        "  <ezHTMLFormElements/>\n  <ezHTMLLinkElements/>\n  <ezResultCells/>\n"
        "  <ezRFS/>\n</ezHTMLStaticPage>\n"
    )


def leaf_xml(leaf_id, index, branch_id, name, key, page, root, default):
    return (
        "<ezLeaf>"
        f"<ezLeafArrayIndex>{index}</ezLeafArrayIndex>"
        f"<ezLeafBranchID>{branch_id}</ezLeafBranchID>"
        f"<ezLeafID>{leaf_id}</ezLeafID>"
        f"<ezLeafKey>{escape(key)}</ezLeafKey>"
        f"<ezLeafName>{escape(name)}</ezLeafName>"
        "<ezLeafPageElementID/>"
        f"<ezLeafPageName>{escape(page)}</ezLeafPageName>"
        f"<ezLeafRelativeRoot>{escape(root)}</ezLeafRelativeRoot>"
        f"<ezLeafDefault>{'True' if default else 'False'}</ezLeafDefault>"
        "<ezLh>False</ezLh><CRD><CRDi><n/><d/></CRDi></CRD></ezLeaf>\n"
    )


def spine(name, library, order):
    # Leaves of the top folder first, then one branch per folder, in reading order.
    folders = []
    by_folder = {}
    for page in order:
        folder = os.path.dirname(page)
        if folder not in by_folder:
            by_folder[folder] = []
            folders.append(folder)
        by_folder[folder].append(page)
    next_id = 1
    ids = {}
    branch_ids = {}
    for folder in folders:
        if folder:
            branch_ids[folder] = next_id
            next_id += 1
        for page in by_folder[folder]:
            ids[page] = next_id
            next_id += 1

    def leaves(folder):
        out = []
        for index, page in enumerate(by_folder[folder], start=1):
            title, _ = scan(os.path.join(library, page))
            base, _ = os.path.splitext(os.path.basename(page))
            key = re.sub(r"[^A-Z0-9]+", "-", os.path.splitext(page)[0].upper()).strip("-")
            out.append(
                leaf_xml(ids[page], index, branch_ids.get(folder, ""), title or base, key,
                         base + ".ezc", folder.replace("/", "\\"), page == order[0])
            )
        return "".join(out)

    xml = ['<?xml version="1.0" encoding="UTF-8"?>\n<ezSpineNormal>\n  <initNode/>\n']
    xml.append(f"  <ezsName>{escape(name)}</ezsName>\n")
    xml.append("  <ezsDescription/>\n  <ezsSearchPageLimit>50</ezsSearchPageLimit>\n")
    xml.append("  <ezsTOCbuttonLimit>3</ezsTOCbuttonLimit>\n  <ezsEnc>False</ezsEnc>\n")
    xml.append("  <ezsLeaves>\n" + (leaves("") if "" in by_folder else "") + "  </ezsLeaves>\n")
    xml.append("  <ezsBranches>\n")
    for index, folder in enumerate((f for f in folders if f), start=1):
        xml.append(
            f"<ezBranch><ezBranchArrayIndex>{index}</ezBranchArrayIndex>"
            f"<ezBranchID>{branch_ids[folder]}</ezBranchID>"
            f"<ezBranchName>{escape(folder)}</ezBranchName><ezsLeaves>\n"
            + leaves(folder)
            + "</ezsLeaves></ezBranch>\n"
        )
    xml.append("  </ezsBranches>\n</ezSpineNormal>\n")
    return "".join(xml)


def project(name):
    settings = [
        ("ezpHasDBsources", "False"), ("ezpDescription", f"{name}, made from a folder of HTML"),
        ("ezpName", name), ("ezpStartupFile", "pages.ezs"), ("ezpSearchPage", ""),
        ("tlbrShowToolTips", "True"), ("tlbrVisible", "True"), ("tlbrBorderStyle", "0"),
        ("tlbrStyle", "1"), ("tlbrTextAlign", "0"), ("tlbrMaskBlue", "255"),
        ("tlbrMaskGreen", "0"), ("tlbrMaskRed", "255"), ("ssetDoNotUseCustom", "False"),
        ("wsoHeight", "80"), ("wsoWidth", "80"), ("wsoSizeMode", "percentage"),
        ("wsoTitleBarText", name),
    ]
    body = "".join(f"  <{k}>{escape(v)}</{k}>\n" for k, v in settings)
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<ezProject>\n{body}</ezProject>\n'


def main():
    parser = argparse.ArgumentParser(description="Make a publication of a folder of HTML pages.")
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("--name", default=None, help="the publication's name")
    parser.add_argument("--start", default=None, help="the page whose links give the order")
    args = parser.parse_args()

    source = os.path.realpath(args.source)
    if not os.path.isdir(source):
        sys.exit(f"make-publication: {args.source} is not a folder")
    if os.path.exists(args.output):
        sys.exit(f"make-publication: {args.output} exists already; name a new folder")
    library = os.path.join(args.output, "library")
    shutil.copytree(source, library, symlinks=False)
    os.makedirs(os.path.join(args.output, "config"))
    pages = pages_of(library)
    if not pages:
        sys.exit(f"make-publication: {args.source} holds no .html or .htm page")
    for page in pages:
        base, _ = os.path.splitext(page)
        definition = os.path.join(library, base + ".ezc")
        if os.path.exists(definition):
            sys.exit(f"make-publication: {definition} exists already in the source folder")
        with open(definition, "w", encoding="utf-8") as f:
            f.write(ezc(page))
    start = args.start
    if start is None:
        start = next((p for p in ("contents.html", "index.html", "index.htm") if p in pages),
                     pages[0])
    order = reading_order(library, pages, start)
    name = args.name or os.path.basename(source.rstrip("/"))
    with open(os.path.join(library, "pages.ezs"), "w", encoding="utf-8") as f:
        f.write(spine(name, library, order))
    project_file = os.path.join(args.output, "publication.ezp")
    with open(project_file, "w", encoding="utf-8") as f:
        f.write(project(name))
    print(f"{project_file}: {len(order)} pages, starting at {order[0]}")


if __name__ == "__main__":
    main()
