// Reading and writing documents as SVG.
//
// What is read: layers are the top-level <g inkscape:groupmode="layer">
// elements (title from inkscape:label, else data-name, else id; the last one
// is the top layer; sodipodi:insensitive="true" locks, display:none hides;
// the current layer is the one marked data-current, else the one
// sodipodi:namedview's inkscape:current-layer names, when it is visible and
// not locked, else the topmost visible unlocked layer, else the top; the
// layer's opacity is its root group's); runs of other top-level drawable
// elements go into layers of their own titled "Layer N" (N the smallest number whose title no layer of the file has; written back where it stood). A layer inside a
// layer is a group of the model. <g>, <a>, <switch> and nested <svg> become groups; <path>
// becomes a path (one subpath) or a compound path (one member path per
// subpath); <rect>, <circle>, <ellipse>, <line>, <polyline>, <polygon>
// become paths; <text> becomes point text (tspans that carry x, y, dy or
// sodipodi:role="line" start a new line, lines are joined with '\r');
// <image> (embedded or linked; a linked picture is never opened) becomes
// raster art holding its outline. <use> of a local "#id" is expanded into a
// group that holds a copy of the referenced element (a <symbol>'s
// children); the id stays with the original. Content of <defs>, <symbol>,
// <clipPath>, <mask>, <pattern>, <marker>, gradients, <style>, <script>,
// <foreignObject> and unknown elements is not drawn; clip paths, masks,
// filters and markers are not applied (the file keeps
// them, see writing).
//
// Names of the host's namespaces (its metadata, urn:x-carto-host:svg, the
// layers' and the lock's, xlink) are matched by namespace, whatever prefix
// the file binds to it; a usual prefix used undeclared means its usual
// namespace. What the host writes uses the usual prefixes unless the file
// binds one to another namespace (then a prefix the root binds to the
// host's namespace, else a new one such as "carto1").
//
// Geometry: the model is in points, y up from the page's lower left corner.
// A root whose width and height both carry a unit (mm, cm, in, pt, pc, px
// at 96 to the inch) has that page size; its viewBox maps user units onto
// the page as its preserveAspectRatio fits them (meet or slice: one scale,
// placed by the alignment; xMidYMid meet by default), without one a user
// unit is a pixel. "none" where the viewBox has another shape than the page
// (two scales) is refused: no length in user units would be a millimetre. A root without units, without width and
// height, or in percent keeps the host's convention: 1 user unit = 1 point,
// the page is the viewBox (its origin is the page's lower left corner), else
// width/height (plain numbers and px 1:1, mm, cm, in, pc converted to
// points), else 612 x 792. Transforms are applied. Quadratics are
// raised to cubics, arcs become cubics of at most 90 degrees. A subpath
// closed with Z whose last anchor equals its first is one segment shorter
// (the closing curve's handle goes to the first segment). A segment is a
// corner when its handles are not on one line through the anchor or one of
// them coincides with it. Stroke width, dashes and font size scale with the
// transform; text keeps only its anchor, orientation, size and contents.
// Malformed path data is read up to the error, as SVG renders it.
//
// Styles come from presentation attributes, the document's <style> sheets
// and style="", in CSS's cascade (attributes < rules by specificity and
// order < style="" < !important rules < style="" !important; the selectors
// of css.hpp), inherited the SVG way. Paint: none, #rgb, #rrggbb,
// rgb()/rgba(), basic colour names, url(#gradient or pattern) with its
// fallback. A paint server, and a colour with a fill-opacity or
// stroke-opacity of its own, is held by reference (a colour of kind
// kHeldPaint, host/model/paint.hpp) and written back as that paint; opacity
// is the art's opacity.
//
// Host data kept on the elements (written by writeSvg*, read back); with
// the SVG attributes of the art (d, x, y, points, transform, fill, stroke,
// fill-rule, stroke-width, stroke-dasharray, stroke-dashoffset,
// stroke-linecap, stroke-linejoin, stroke-miterlimit, fill-opacity,
// stroke-opacity, opacity, display, font-size, writing-mode, xml:space and,
// for a picture, width and height) and of layers (inkscape:groupmode,
// inkscape:label, style="display:...", opacity), these are all the
// attributes the host writes:
//   data-name              art name (present, even empty, wins over
//                          inkscape:label and id)
//   data-selected          "true" selects the art and its descendants;
//                          "false" keeps a descendant of selected art
//                          unselected
//   data-selected-members  compound paths: indexes of the selected member
//                          paths (space separated) when not all follow
//                          the compound
//   data-selected-anchors  paths: selection state of each segment in order
//                          (0 none, 1 anchor, 2 in handle, 3 out handle,
//                          4 both handles), written only when some but not
//                          all anchors are selected
//   sodipodi:insensitive="true" / display="none"   locked / hidden art
//   data-art-type          art type when the element alone does not say it
//                          (a compound of one member, kinds 7, 8, 9, 13)
//   data-fill-cmyk, data-stroke-cmyk      "c,m,y,k" process colour
//   data-fill-spot, data-fill-tint (and stroke-)  spot colour name, tint
//                          (with its CMYK in data-*-cmyk)
//   data-fill-gray, data-fill-rgb (and stroke-)   exact grey / RGB floats
//   data-fill-overprint, data-stroke-overprint, data-clip, data-lock-clip
//   data-end-handles       "x,y x,y": an open path's outer handles (first
//                          segment's in, last segment's out) when they are
//                          off their anchors; compound paths: one entry per
//                          member, separated by ';'
//   data-in-path, data-d   text in a path and the text frame's path
//   data-current="true"    on a layer: the current layer
//   data-ruler-origin="x,y" on the root
//   xmlns:inkscape, xmlns:sodipodi, xmlns:carto   on the root, where missing
// Floats are written in the shortest form that reads back as the same
// 32-bit float; a coordinate as the shortest text that the element's
// coordinate system (the y flip, a document's units, transforms around it)
// maps back to the same float. Only values nearer to 0 than page height /
// 2^28 (and not 0) can come back off by the mapping's double rounding
// (below 1e-12 points on a map page). Swatches are written only when they differ from a new document's;
// swatches in a file replace the defaults.
//
// Not kept: names, locks and styles of single compound members (they take
// the compound's), corner flags (recomputed from the handles), text anchor
// alignment and rotation.
//
// Writing: a document made in the host is written whole in the form above
// (1 user unit = 1 point, width and height in pt). A document read from a
// file is written back over that file as read: the root's width, height
// and viewBox, and every element, comment and attribute nobody changed come
// back as they were (<defs>, <title>, <desc>, <style>, metadata of other
// programs, foreign namespaces and unknown elements included). Of art that
// changed, only the aspects that changed are written anew (path, the parts
// of the style that changed: opacity, fill, stroke, width, dashes and
// joins, clip flags and font size; selection, lock and visibility, name,
// dictionary), in the document's own units and in the art's own coordinate
// system (a kept parent keeps its transform, and so does the art: its path
// is written inside it; a transform that cannot be inverted is folded into
// the path, and then the style is written anew too); its element keeps its
// id and every attribute the host does not own (a changed shape becomes a
// <path>, a changed picture stays an <image>). Style written anew is
// complete where the element inherits another style or a style sheet of the
// file sets the property; what a sheet sets is written into style="". A <use> is written back as it was
// while it shows what the model holds; once its copy or its original
// changed, it becomes a group of what the model holds. Deleted art leaves
// the file; new art is written in the host's form with ids the file does
// not use; layers inside layers stay layers.
//
// Dictionaries live in <metadata> elements, the document's as a child of the
// root, art's as the element's first child:
//   <metadata>
//     <carto:dictionary>
//       <carto:entry key="ActuellMessages" type="integer" value="2"/>
//       <carto:entry key="VRO_XOffset" type="real" value="12.5"/>
//       <carto:entry key="flag" type="boolean" value="1"/>
//       <carto:entry key="PlugInMessage00" type="string" value="Fläche"/>
//     </carto:dictionary>
//     <carto:effect name="Ravisk">            (art only; one per live effect)
//       <carto:entry .../>                    (its parameter dictionary)
//     </carto:effect>
//     <carto:drawn>                           (art whose effects ran: the art as drawn)
//       <carto:path closed="true" segments="..." shown="..."/>
//     </carto:drawn>
//     <carto:swatch name="Wald" color="#..." data-color-cmyk="..."/>  (document only)
//   </metadata>
// Where the file's style sheets test places among siblings (or emptiness),
// a new <metadata> element would change what they select: the same
// elements then go into a processing instruction in its place,
//   <?carto-records <carto:dictionary>...</carto:dictionary> ...?>
// on one line, with no white space around it. Both forms are read; records
// in the file stay in their form and place (a <metadata> element emptied
// of them stays while such a sheet counts it).
// Art that owns a live-effect output (live_effects.hpp) is written as the
// effects show it and <carto:drawn> keeps the art as drawn, one path per
// <carto:path> with a copy of what the element shows; a file whose element
// no longer matches that copy is read with the element as drawn, the copy
// dropped and a line in Document::warnings (internal.hpp has the format).
// with xmlns:carto="urn:x-carto-host:svg". Dictionary keys and strings and
// spot colour names are the modules' 8-bit Windows-1252 text, stored as
// UTF-8 with "\\" and "\xHH" escapes for backslashes and control characters.
// Names, layer titles and text contents are UTF-8 already.
//
// Safety: input is never trusted. A file that is not XML, truncated, not
// rooted in <svg>, or beyond one of the SvgReadLimits (size, elements,
// attributes, nesting, art objects, path segments, text) gives one error and
// no document.
// So does a DOCTYPE with an internal subset (entity declarations, external
// entities; a DOCTYPE that only names a DTD is read, its identifiers never
// fetched), XInclude, and a <use> of anything but a local "#id" (the model
// is built from it). Other references outside the file
// (linked pictures, links, paint servers of other files, style sheets) are
// kept as they stand. Nothing is ever opened or fetched.
#pragma once

#include <host/model/document.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace host::inline svg {

// Bounds on what one read may make, so that a hostile file cannot exhaust
// memory or time. The defaults take whole map sheets of millions of objects.
// Elements and attributes are counted in the raw text before it is parsed.
//
// What the file literally holds and what its <use> copies add are counted
// apart: each copy that a <use> makes counts its objects, segments,
// attributes, entries and text, and the bytes of its markup, against the
// copy limits (a referenced shape's path data and metadata are read once and
// count as segments and entries), so that a small file cannot expand into a
// large one, while a map that really holds its objects meets only the
// literal limits. The limits apply to the document as the host writes it:
// top-level art outside layers may be written inside a layer's <g> (one level
// deeper), text of several lines as <tspan>s (one level), and art's
// dictionary or effects as <metadata><carto:dictionary><carto:entry>
// (three levels below the art), so what is read can always be read again.
struct SvgReadLimits {
    // What the file holds.
    size_t maxFileBytes = size_t{1} << 30;
    size_t maxElements = 8'000'000;
    size_t maxAttributes = 32'000'000;
    int maxDepth = 256;  // element nesting as written, <use> expansion included
    size_t maxArt = Document::kMaxArt;  // the same limit as on art made in the document
    size_t maxSegments = 80'000'000;
    size_t maxTextBytes = size_t{512} << 20;  // names, text, dictionary keys and strings, effect names
    size_t maxEntries = 8'000'000;  // dictionary entries and live effects
    // What the <use> copies add.
    size_t maxCopyBytes = size_t{128} << 20;  // the markup the copies stand for
    size_t maxCopyAttributes = 4'000'000;
    size_t maxCopyArt = 500'000;
    size_t maxCopySegments = 10'000'000;
    size_t maxCopyTextBytes = size_t{64} << 20;
    size_t maxCopyEntries = 1'000'000;
    // Rules considered, compound selectors tried, and classes compared or
    // looked up while applying the style sheets: a map's sheet takes a small
    // part of it, a hostile one is stopped.
    size_t maxSelectorTests = 250'000'000;
};

// Reads a document; on failure returns null and sets error to one line.
// The file name is kept in the document.
std::unique_ptr<Document> readSvgFile(const std::string& path, std::string& error,
                                      const SvgReadLimits& limits = {});
// The text is parsed in place and kept with the document (for writing back
// what nobody changed): a text handed over is used as it is, one lent is
// copied first.
std::unique_ptr<Document> readSvgString(std::string&& text, std::string& error, const SvgReadLimits& limits = {});
std::unique_ptr<Document> readSvgString(const std::string& text, std::string& error,
                                        const SvgReadLimits& limits = {});

// Writes a document. The file goes to a temporary file in the same folder
// that is renamed into place (through a symbolic link: the file the link
// names, beside it, and the link stays); on failure no file is left and an existing
// file keeps its contents. An existing device or FIFO is written to as it
// is, from a file in the temporary folder (runtime/stream_target.hpp). A document that would not read again within
// limits (more objects, segments, elements, attributes, text, entries, bytes
// or nesting than the reader takes) is refused with one line naming the
// limit and the count, and nothing is written. A document still as read from its file is saved as that file's bytes (not written at all over the file itself).
bool writeSvgFile(const Document& document, const std::string& path, std::string& error,
                  const SvgReadLimits& limits = {});
std::string writeSvgString(const Document& document);

}  // namespace host::svg
