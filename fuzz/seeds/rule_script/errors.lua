rule("a")
rule_int("b", "not a number")
local t = {}
for i = 1, 100 do t[#t + 1] = string.rep("x", i) end
lerp_generator_to_generator("Trunk", "Branches", 0.5)
error("stopped here")
