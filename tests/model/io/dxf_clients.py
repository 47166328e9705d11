#!/usr/bin/python3
# The DXF side of the exchange tests, run by them with ezdxf:
#   dxf_clients.py write OUT_PREFIX   writes OUT_PREFIX-r12.dxf and OUT_PREFIX-r2010.dxf
#   dxf_clients.py audit FILE         reads FILE, prints the audit's error count and the 3DFACEs
import sys

import ezdxf


def write(prefix):
    for version, suffix in (("R12", "r12"), ("R2010", "r2010")):
        doc = ezdxf.new(version)
        msp = doc.modelspace()
        msp.add_line((0, 0, 0), (1, 0, 0))
        msp.add_point((2, 3, 4))
        # Closed, with the first point repeated at the end as many programs write it.
        msp.add_polyline2d([(0, 0), (4, 0), (4, 3), (0, 3), (0, 0)], close=True)
        msp.add_polyline3d([(0, 0, 1), (1, 0, 1), (1, 1, 2)])
        if version != "R12":  # LWPOLYLINE came with R2000; the reader passes over it
            msp.add_lwpolyline([(10, 10), (11, 10), (11, 11)])
        doc.saveas(prefix + "-" + suffix + ".dxf")


def audit(path):
    doc = ezdxf.readfile(path)
    auditor = doc.audit()
    faces = doc.modelspace().query("3DFACE")
    print(len(auditor.errors), len(faces))


if __name__ == "__main__":
    {"write": write, "audit": audit}[sys.argv[1]](sys.argv[2])
