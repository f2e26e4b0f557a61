import itertools
import math
import re

import pytest

import lumivar_py_mesh as mesh
import ostrel_fenric_py_surface as surface_module
from ostrel_fenric_py_surface import (FenricSurface, compute_LSCM_parameterization,
                                      convert_surface3d_into_2d)

FIND_ATTRIBUTE_MESSAGE = (
    "[AttributeManager::find_attribute] You have to create an attribute before using it. "
    "See find_or_create_attribute method and derived classes of ReadOnlyAttribute.")
FIND_OR_CREATE_MESSAGE = (
    "[AttributeManager::find_or_create_attribute] Do not instantiate an attribute if an "
    "instantiated attribute of the same name with different storage already exists.")


@pytest.fixture(autouse=True, scope="module")
def initialized():
    FenricSurface.initialize()


def tilted_patch(size=4):
    """A planar size x size grid of unit squares, each cut into two triangles, lying in the
    plane z = x / 2 + y / 3."""
    surface = mesh.TriangulatedSurface3D.create()
    for j in range(size + 1):
        for i in range(size + 1):
            surface.create_point([i, j, i / 2 + j / 3])
    for j in range(size):
        for i in range(size):
            v = j * (size + 1) + i
            surface.create_triangle([v, v + 1, v + size + 2])
            surface.create_triangle([v, v + size + 2, v + size + 1])
    surface.compute_polygon_adjacencies()
    return surface


def distance(a, b):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(a, b)))


def test_module_contents():
    assert surface_module.__doc__ == "Ostrel-Fenric Python binding for surface"
    for name in ("FenricSurface", "convert_surface3d_into_2d",
                 "compute_LSCM_parameterization"):
        assert hasattr(surface_module, name)


def test_initialize_may_be_called_again():
    assert FenricSurface.initialize() is None
    assert FenricSurface.initialize() is None


def test_library_class_has_no_constructor():
    with pytest.raises(TypeError):
        FenricSurface()


def test_parameterize_and_convert_a_surface_built_in_python():
    surface = tilted_patch()
    assert compute_LSCM_parameterization(surface, "uv") is None
    assert surface.vertex_attribute_exists("uv")
    uv = surface.vertex_point2d_attribute("uv")
    assert len(uv) == surface.nb_vertices()

    # A planar patch is mapped by a similarity: every distance scales by one factor.
    pairs = list(itertools.combinations(range(surface.nb_vertices()), 2))
    ratios = [distance(uv[a], uv[b]) / distance(surface.point(a), surface.point(b))
              for a, b in pairs]
    assert max(ratios) - min(ratios) < 1e-6 * max(ratios)

    flat = convert_surface3d_into_2d(surface, "uv")
    assert isinstance(flat, mesh.TriangulatedSurface2D)
    assert flat.nb_vertices() == surface.nb_vertices()
    assert flat.nb_polygons() == surface.nb_polygons()
    assert [flat.point(v) for v in range(flat.nb_vertices())] == uv
    for p in range(surface.nb_polygons()):
        assert ([flat.polygon_vertex(p, k) for k in range(3)]
                == [surface.polygon_vertex(p, k) for k in range(3)])
        assert ([flat.polygon_adjacent(p, e) for e in range(3)]
                == [surface.polygon_adjacent(p, e) for e in range(3)])

    # The new surface belongs to its Python object alone.
    del surface
    assert flat.nb_polygons() == 32


def test_missing_attribute_raises_the_find_attribute_message():
    surface = tilted_patch()
    with pytest.raises(RuntimeError, match=re.escape(FIND_ATTRIBUTE_MESSAGE)):
        convert_surface3d_into_2d(surface, "uv")
    assert not surface.vertex_attribute_exists("uv")


def test_attribute_of_another_type_is_left_alone():
    surface = tilted_patch()
    surface.create_vertex_double_attribute("uv", 1.0)
    with pytest.raises(RuntimeError, match=re.escape(FIND_OR_CREATE_MESSAGE)):
        compute_LSCM_parameterization(surface, "uv")


NAN = float("nan")
INF = float("inf")


@pytest.mark.parametrize("points, triangles, message", [
    pytest.param([[0, 0, 0], [1, 0, 0]], [],
                 "[LSCM::solve] The surface needs at least three vertices, it has 2",
                 id="two vertices"),
    pytest.param([[0, NAN, 0], [0, 0, 0], [1, 0, 0], [0, 1, 0]], [[1, 2, 3]],
                 "[LSCM::solve] Vertex 0 has a coordinate that is not finite",
                 id="vertex 0 of no triangle not a number"),
    pytest.param([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, -INF]], [[0, 1, 2]],
                 "[LSCM::solve] Vertex 3 has a coordinate that is not finite",
                 id="another vertex of no triangle infinite"),
    pytest.param([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 1e300, 0]], [[0, 1, 2]],
                 "[LSCM::solve] Vertex 3 has a coordinate out of range, 1e+300: its square "
                 "overflows",
                 id="vertex of no triangle whose square overflows"),
    pytest.param([[0, 0, 0], [1, 0, 0], [2, 0, 0]], [[0, 1, 2]],
                 "[LSCM::solve] The surface's triangles define no plane: none of them has a "
                 "normal",
                 id="collinear triangle"),
])
def test_bad_surface_is_rejected_with_the_library_message(points, triangles, message):
    surface = mesh.TriangulatedSurface3D.create()
    for point in points:
        surface.create_point(point)
    for triangle in triangles:
        surface.create_triangle(triangle)
    with pytest.raises(RuntimeError) as error:
        compute_LSCM_parameterization(surface, "uv")
    assert str(error.value) == message
    assert not surface.vertex_attribute_exists("uv")


@pytest.mark.parametrize("function", [compute_LSCM_parameterization,
                                      convert_surface3d_into_2d])
def test_arguments_that_cannot_be_converted(function):
    surface = tilted_patch(1)
    wrong_arguments = [
        (3, "uv"),
        (surface, 3),
        (mesh.TriangulatedSurface2D.create(), "uv"),
        # None for the surface fails as a reference cast, which pybind11 reports as
        # incompatible arguments; text converts at compile time, so None for the name is
        # refused the same way.
        (None, "uv"),
        (surface, None),
    ]
    for arguments in wrong_arguments:
        with pytest.raises(TypeError, match="incompatible function arguments"):
            function(*arguments)
    # The library was not called.
    assert not surface.vertex_attribute_exists("uv")
