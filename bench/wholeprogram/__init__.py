"""The whole program measured beside its peers (bench/run-all): one module per measure, and
what they share: the sink tap, /proc figures, the servers, the subjects and the report."""
