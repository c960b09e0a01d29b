-- The billboard cards' corners: position and unit normal in export space, the atlas texture coordinate.
for i = 1, 3 do
	set_attribute(1, i, in_anchor[i] + in_offset[i])
	set_attribute(2, i, in_normal[i])
end
set_attribute(3, 1, in_texcoord[1])
set_attribute(3, 2, in_texcoord[2])
