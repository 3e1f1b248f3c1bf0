/*
 * Builds the XDMF document as one string, in file order: the fixed head with topology and node
 * positions, one attribute per field array, then the closing tags. It holds only references into
 * the HDF5 file, no field values.
 */
#include "export/xdmf_text.h"

#include "export/field_arrays.h"
#include "export/xml_text.h"

std::string XdmfText(const std::string& h5Name, const Lattice& l)
{
    // Slowest index first, as XDMF expects: na = 3, nb = 4, nc = 5 gives "3 4 5", and Nodes() must
    // then be 60.
    const std::string dims = std::to_string(l.na) + " " + std::to_string(l.nb) + " " + std::to_string(l.nc);
    const std::string file = XmlText(h5Name);
    std::string s = "<?xml version=\"1.0\" ?>\n"
                    "<!DOCTYPE Xdmf SYSTEM \"Xdmf.dtd\" []>\n"
                    "<Xdmf Version=\"2.0\">\n"
                    "  <Domain>\n"
                    "    <Grid Name=\"field\" GridType=\"Uniform\">\n"
                    "      <Topology TopologyType=\"3DSMesh\" Dimensions=\"" + dims + "\"/>\n"
                    "      <Geometry GeometryType=\"XYZ\">\n"
                    "        <DataItem Dimensions=\"" + std::to_string(l.Nodes()) + " 3\" NumberType=\"Float\" Precision=\"4\" "
                    "Format=\"HDF\">" + file + ":/points</DataItem>\n"
                    "      </Geometry>\n";
    for (int a = 0; a < kFieldArrayCount; ++a) {
        const FieldArrayInfo& info = InfoOf(static_cast<FieldArray>(a));
        // info.name goes in unescaped, so it must hold no markup characters, and it must equal the
        // dataset's name at the HDF5 root.
        s += std::string("      <Attribute Name=\"") + info.name + "\" AttributeType=\"Scalar\" Center=\"Node\">\n"
             "        <DataItem Dimensions=\"" + dims + "\" NumberType=\"Float\" Precision=\"4\" Format=\"HDF\">" +
             file + ":/" + info.name + "</DataItem>\n"
             "      </Attribute>\n";
    }
    s += "    </Grid>\n"
         "  </Domain>\n"
         "</Xdmf>\n";
    return s;
}
