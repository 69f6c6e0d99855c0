"""Reads a DXF file with ezdxf and prints what it holds as JSON.

usage: read_dxf.py FILE [PNG]   (PNG: also render model space to that file)
"""
import json
import math
import sys

import ezdxf
import ezdxf.bbox


def pt(v):
    return [round(v[0], 9), round(v[1], 9)]


def plain_text(e):
    # \U+XXXX is decoded by CAD programs; ezdxf's strict loader leaves it.
    # Each escape is one UTF-16 unit: a surrogate pair is joined into its
    # character as those programs' UTF-16 strings do.
    t = ezdxf.decode_dxf_unicode(e.plain_text())
    return t.encode("utf-16-le", "surrogatepass").decode("utf-16-le", "surrogatepass")


def entity(e):
    d = {
        "type": e.dxftype(),
        "layer": e.dxf.layer,
        "color": e.dxf.color,
        "linetype": e.dxf.linetype,
        "lineweight": e.dxf.lineweight,
    }
    t = e.dxftype()
    if t == "LINE":
        d.update(start=pt(e.dxf.start), end=pt(e.dxf.end))
    elif t == "ARC":
        d.update(center=pt(e.dxf.center), radius=e.dxf.radius,
                 start_angle=e.dxf.start_angle, end_angle=e.dxf.end_angle,
                 span=e.construction_tool().angle_span,
                 start_point=pt(e.start_point), end_point=pt(e.end_point))
    elif t == "CIRCLE":
        d.update(center=pt(e.dxf.center), radius=e.dxf.radius)
    elif t == "POINT":
        d.update(location=pt(e.dxf.location))
    elif t == "LWPOLYLINE":
        d.update(points=[[p[0], p[1], p[4]] for p in e.get_points("xyseb")], closed=e.closed)
    elif t == "MTEXT":
        d.update(insert=pt(e.dxf.insert), height=e.dxf.char_height, width=e.dxf.width,
                 attachment=e.dxf.attachment_point, raw=e.text,
                 plain=plain_text(e),
                 rotation=e.get_rotation() % 360, style=e.dxf.style)
        box = ezdxf.bbox.extents([e])
        d["bbox"] = [box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y] if box.has_data else []
    elif t == "HATCH":
        paths = []
        for p in e.paths:
            edges = []
            for g in getattr(p, "edges", []):
                if g.type.name == "LINE":
                    edges.append({"type": "line", "start": pt(g.start), "end": pt(g.end)})
                else:
                    edges.append({"type": "arc", "center": pt(g.center), "radius": g.radius,
                                  "start_angle": g.start_angle, "end_angle": g.end_angle})
            paths.append(edges)
        d.update(pattern=e.dxf.pattern_name, solid=e.dxf.solid_fill, paths=paths)
    return d


def main():
    doc = ezdxf.readfile(sys.argv[1])
    auditor = doc.audit()
    hdr = doc.header
    out = {
        "version": doc.dxfversion,
        "errors": [str(x.message) for x in auditor.errors],
        "fixes": [str(x.message) for x in auditor.fixes],
        "header": {k: (list(hdr[k]) if isinstance(hdr[k], tuple) or hasattr(hdr[k], "x") else hdr[k])
                   for k in ("$LIMMIN", "$LIMMAX", "$PDMODE", "$PDSIZE", "$CELTSCALE",
                             "$CLAYER", "$TEXTSTYLE", "$UCSNAME") if k in hdr},
        "layers": {l.dxf.name: {"color": l.dxf.color, "linetype": l.dxf.linetype,
                                "lineweight": l.dxf.lineweight} for l in doc.layers},
        "linetypes": {lt.dxf.name: {"description": lt.dxf.description,
                                    "pattern": [t.value for t in lt.pattern_tags.tags if t.code == 49]}
                      for lt in doc.linetypes},
        "styles": {s.dxf.name: {"font": s.dxf.font, "height": s.dxf.height} for s in doc.styles},
        "ucs": {u.dxf.name: {"origin": pt(u.dxf.origin), "xaxis": pt(u.dxf.xaxis),
                             "yaxis": pt(u.dxf.yaxis)} for u in doc.ucs},
        "entities": [entity(e) for e in doc.modelspace()],
    }
    for k, v in out["header"].items():
        if hasattr(v, "__iter__") and not isinstance(v, str):
            out["header"][k] = [float(x) for x in v]
    if len(sys.argv) > 2:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        from ezdxf.addons.drawing import Frontend, RenderContext
        from ezdxf.addons.drawing.matplotlib import MatplotlibBackend
        fig = plt.figure(figsize=(11.69, 8.27))
        ax = fig.add_axes([0, 0, 1, 1])
        ctx = RenderContext(doc)
        ctx.set_current_layout(doc.modelspace())
        Frontend(ctx, MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)
        fig.savefig(sys.argv[2], dpi=120, facecolor="white")
    print(json.dumps(out))


if __name__ == "__main__":
    main()
