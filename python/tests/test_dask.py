"""korvane_date.to_datetime inside the partitions of a Dask DataFrame, on a
cluster of worker processes bound to 127.0.0.1: the result equals one parse
of the whole Series in this process."""
import random

import pandas
import pytest

import korvane_date

dask_dataframe = pytest.importorskip("dask.dataframe")
distributed = pytest.importorskip("distributed")

FORMAT = "%d/%b/%Y:%H:%M:%S"


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None)
    with cluster, distributed.Client(cluster) as client:
        yield client


def test_map_partitions_on_worker_processes_equals_one_parse(client):
    rng = random.Random(7)
    months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    texts = ["%02d/%s/%04d:%02d:%02d:%02d" % (rng.randint(1, 28), rng.choice(months),
                                              rng.randint(1970, 2030), rng.randint(0, 23),
                                              rng.randint(0, 59), rng.randint(0, 59))
             for _ in range(200_000)]
    texts[12345] = "not a time"
    frame = pandas.DataFrame({"ts": texts, "n": range(len(texts))})
    ddf = dask_dataframe.from_pandas(frame, npartitions=8)

    parsed = ddf["ts"].map_partitions(korvane_date.to_datetime, FORMAT, "coerce",
                                      meta=("ts", "datetime64[ns]"))
    got = parsed.compute()

    # The work ran in the workers, which are other processes than this one.
    assert len(client.scheduler_info()["workers"]) == 2
    assert all(pid != __import__("os").getpid()
               for pid in client.run(lambda: __import__("os").getpid()).values())
    expected = korvane_date.to_datetime(frame["ts"], FORMAT, errors="coerce")
    pandas.testing.assert_series_equal(got, expected)
    assert pandas.isna(got.iloc[12345]) and got.notna().sum() == len(texts) - 1
